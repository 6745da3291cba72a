#include "objects/dxf/DXF_reader.h"

#include "objects/dxf/DXF_3DFACE.h"
#include "objects/dxf/DXF_ARC.h"
#include "objects/dxf/DXF_INSERT.h"
#include "objects/dxf/DXF_LINE.h"
#include "objects/dxf/DXF_LWPOLYLINE.h"
#include "objects/dxf/DXF_POLYLINE.h"
#include "utilities/EngineContext.h"
#include "utilities/TextLineReader.h"
#include "utilities/Report.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The reader's place in the drawing being read, and the types it has
// reported passing over.
struct ReaderState {
    std::FILE* dxf = nullptr;
    int groupCode = 0;
    std::string valueString;
    std::map<std::string, bool> warnings;
    int clockwise = 0;
    bool ended = false;
    std::string failureText;
    long lines = 0;
    long skipped = 0;
    long inserts = 0;
    // The line read last, and the value as a real number once it is read.
    std::string line;
    double real = 0;
    bool realRead = false;

    bool isFresh() const
    {
        return !dxf && groupCode == 0 && valueString.empty() && warnings.empty() && clockwise == 0 && !ended &&
               failureText.empty() && lines == 0 && skipped == 0 && inserts == 0 && !realRead;
    }
};

EngineContextValues<ReaderState> readerState;

} // namespace

std::FILE*& DXF_reader::dxf = readerState.values.dxf;
int& DXF_reader::groupCode = readerState.values.groupCode;
std::string& DXF_reader::valueString = readerState.values.valueString;
std::map<std::string, bool>& DXF_reader::warnings = readerState.values.warnings;
int& DXF_reader::clockwise = readerState.values.clockwise;
float DXF_reader::red[256];
float DXF_reader::green[256];
float DXF_reader::blue[256];
bool& DXF_reader::ended = readerState.values.ended;
std::string& DXF_reader::failureText = readerState.values.failureText;
long& DXF_reader::lines = readerState.values.lines;
long& DXF_reader::skipped = readerState.values.skipped;
long& DXF_reader::inserts = readerState.values.inserts;

namespace {

// The colour table of the numbers 1 to 255 (entry i is number i + 1).
struct ColourTable {
    ColourTable()
    {
        static const float basic[9][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        for (int n = 1; n <= 9; ++n) set(n, basic[n - 1][0], basic[n - 1][1], basic[n - 1][2]);
        static const float brightness[5] = {1.0f, 0.65f, 0.5f, 0.3f, 0.15f};
        for (int n = 10; n <= 249; ++n) {
            const int k = n - 10;
            const float h = 15.0f * static_cast<float>(k / 10);
            const float v = brightness[(k % 10) / 2];
            const float s = k % 10 % 2 == 0 ? 1.0f : 0.5f;
            float pure[3];
            wheel(h, pure);
            set(n, v * (s * pure[0] + (1 - s)), v * (s * pure[1] + (1 - s)), v * (s * pure[2] + (1 - s)));
        }
        for (int n = 250; n <= 255; ++n) {
            const float g = 0.33f + 0.134f * static_cast<float>(n - 250);
            set(n, g, g, g);
        }
    }
    // The pure colour of a hue on the linear wheel.
    static void wheel(float h, float* rgb)
    {
        const float sector = h / 60.0f;
        const int i = static_cast<int>(sector) % 6;
        const float f = sector - static_cast<float>(static_cast<int>(sector));
        static const float corners[7][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
        for (int c = 0; c < 3; ++c) rgb[c] = corners[i][c] + (corners[i + 1][c] - corners[i][c]) * f;
    }
    static void set(int n, float r, float g, float b)
    {
        DXF_reader::red[n - 1] = r;
        DXF_reader::green[n - 1] = g;
        DXF_reader::blue[n - 1] = b;
    }
};

const ColourTable colourTable;

// The bounds of the first word of a line (empty when it has none).
void firstWord(const std::string& line, std::size_t& a, std::size_t& b)
{
    a = 0;
    while (a < line.size() && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
    b = a;
    while (b < line.size() && !std::isspace(static_cast<unsigned char>(line[b]))) ++b;
}

// The bounds of the line without the white space around it.
void trimmed(const std::string& line, std::size_t& a, std::size_t& b)
{
    a = 0;
    b = line.size();
    while (a < b && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(line[b - 1]))) --b;
}

// A group code as strtol reads it, with the common form (digits, maybe a
// minus, without blanks) read at once; false when it holds no number or
// one out of the range of an int.
bool groupCodeOf(const std::string& line, int& code)
{
    const char* text = line.c_str();
    const char* p = text + (text[0] == '-' ? 1 : 0);
    long value = 0;
    int digits = 0;
    while (digits < 9 && *p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        ++digits;
    }
    if (digits > 0 && (*p == '\0' || (*p != '.' && !std::isalnum(static_cast<unsigned char>(*p))))) {
        code = static_cast<int>(text[0] == '-' ? -value : value);
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || read < INT_MIN || read > INT_MAX) return false;
    code = static_cast<int>(read);
    return true;
}

} // namespace

void DXF_reader::begin(std::FILE* file)
{
    dxf = file;
    ended = false;
    failureText.clear();
    lines = 0;
    skipped = 0;
    readerState.values.inserts = 0;
    readerState.values.realRead = false;
    groupCode = 0;
    valueString.clear();
    // A drawing without $ANGDIR counts its angles counter-clockwise, as the
    // format defines, whatever the drawing read before it said.
    clockwise = 0;
}

bool DXF_reader::readLine(std::string& line)
{
    line.clear();
    if (!dxf) return false;
    bool tooLong = false;
    // A line past the longest a drawing holds refuses it there, unread on.
    if (!TextLineReader::readBounded(dxf, maxLine, line, tooLong)) return false;
    if (tooLong) {
        failureText = "Line " + std::to_string(lines + 1) + " is too long.";
        return false;
    }
    ++lines;
    return true;
}

int DXF_reader::readNext()
{
    ReaderState& state = readerState.values;
    std::string& line = state.line;
    if (ended || !readLine(line)) {
        ended = true;
        return 1;
    }
    int code = 0;
    if (!groupCodeOf(line, code)) {
        failureText = "Line " + std::to_string(lines) + " holds no group code: \"" + line.substr(0, 40) + "\".";
        ended = true;
        return 1;
    }
    groupCode = code;
    if (!readLine(line)) {
        if (failureText.empty()) failureText = "The file ends after group code " + std::to_string(code) + ".";
        ended = true;
        return 1;
    }
    // A value line without a word keeps the value before it. The texts of
    // codes 1 to 9 (names of layers, blocks and variables, handles) may
    // hold blanks and are read whole; any other value is its first word.
    std::size_t a = 0, b = 0;
    if (groupCode >= 1 && groupCode <= 9)
        trimmed(line, a, b);
    else
        firstWord(line, a, b);
    if (b > a) {
        valueString.assign(line, a, b - a);
        state.realRead = false;
    }
    return 0;
}

void DXF_reader::savePosition()
{
    position = dxf ? std::ftell(dxf) : 0;
    positionLine = lines;
}

void DXF_reader::restorePosition()
{
    if (!dxf || position < 0) return;
    std::fseek(dxf, position, SEEK_SET);
    lines = positionLine;
    ended = false;
}

double DXF_reader::realValue()
{
    ReaderState& state = readerState.values;
    if (state.realRead) return state.real;
    // Decimal numbers as from_chars reads them, at once; anything else
    // (a sign of its own, hexadecimal, trailing text) as atof does.
    const char* text = valueString.c_str();
    const char* end = text + valueString.size();
    double v = 0;
    const std::from_chars_result read = std::from_chars(text, end, v);
    state.real = read.ec == std::errc() && read.ptr == end ? v : std::strtod(text, nullptr);
    state.realRead = true;
    return state.real;
}

bool DXF_reader::valueOutOfRange()
{
    if (!((groupCode >= 10 && groupCode <= 59) || (groupCode >= 210 && groupCode <= 239))) return false;
    // Text that is no number reads as 0, as the format's readers do; a
    // number that overflows or is not finite (inf, nan) cannot be drawn.
    const double v = realValue();
    return !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max();
}

bool DXF_reader::colorOf(int number, float rgb[3])
{
    if (number < 1 || number > 255) return false;
    rgb[0] = red[number - 1];
    rgb[1] = green[number - 1];
    rgb[2] = blue[number - 1];
    return true;
}

DXF_entity* DXF_reader::processEntity()
{
    DXF_entity* entity = nullptr;
    const std::string& type = valueString;
    if (type == "LINE")
        entity = new DXF_LINE;
    else if (type == "ARC")
        entity = new DXF_ARC;
    else if (type == "POLYLINE")
        entity = new DXF_POLYLINE;
    else if (type == "3DFACE")
        entity = new DXF_3DFACE;
    else if (type == "INSERT") {
        entity = new DXF_INSERT;
        ++inserts;
    }
    else if (type == "LWPOLYLINE")
        entity = new DXF_LWPOLYLINE;
    if (entity) {
        entity->readFrom(dxf);
        if (entity->hasValueOutOfRange()) {
            // One such number would stretch the drawing's box past every
            // view of it: the entity is left out and counted.
            ++skipped;
            delete entity;
            return nullptr;
        }
        return entity;
    }
    if (!warnings.count(type)) {
        reportError(type + " not supported.");
        warnings[type] = true;
    }
    while (readNext() == 0 && groupCode != 0) {
    }
    return nullptr;
}
