/*
 * Turns a view state into the 88 bytes that travel from master to slave and back again, and
 * compares two states number by number. Both directions and the comparison walk the struct's
 * doubles as one array that starts at x, so the order of the members is the order in the record.
 */
#include "engine/scene/ViewState.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const int fields = 10;

double* numbers(ViewState& s)
{
    return &s.x;
}

const double* numbers(const ViewState& s)
{
    return &s.x;
}

} // namespace

// The ten numbers lie one after another, in the order of the record.
static_assert(sizeof(ViewState) == 10 * sizeof(double), "ViewState holds its ten doubles and nothing else");

const std::size_t ViewState::size;
const unsigned char ViewState::kind;

bool ViewState::operator==(const ViewState& other) const
{
    const double* a = numbers(*this);
    const double* b = numbers(other);
    // 0 and -0 count as equal, while a NaN makes a state differ even from itself.
    for (int i = 0; i < fields; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

std::string ViewState::encode() const
{
    // The zero fill also sets the reserved bytes 1 to 7.
    std::string bytes(size, '\0');
    bytes[0] = static_cast<char>(kind);
    const double* value = numbers(*this);
    for (int i = 0; i < fields; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &value[i], sizeof bits);
        // Shifting puts the lowest byte first on any machine: number 0 fills bytes 8 to 15, number
        // 9 bytes 80 to 87.
        for (int b = 0; b < 8; ++b)
            bytes[8 + 8 * i + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
    }
    return bytes;
}

bool ViewState::decode(const char* data, std::size_t length, ViewState& out, std::string& problem)
{
    if (length != size || static_cast<unsigned char>(data[0]) != kind) {
        problem = "a view state of " + std::to_string(length) + " bytes (" + std::to_string(size) + " expected)";
        return false;
    }
    // Read into a local, so that a refusal halfway leaves out as it was.
    ViewState s;
    double* value = numbers(s);
    for (int i = 0; i < fields; ++i) {
        std::uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[8 + 8 * i + b])) << (8 * b);
        std::memcpy(&value[i], &bits, sizeof bits);
        if (!std::isfinite(value[i])) {
            problem = "a view state holding a number that is not finite";
            return false;
        }
    }
    if (!(s.scale > 0)) {
        problem = "a view state with a scale of 0 or less";
        return false;
    }
    out = s;
    return true;
}
