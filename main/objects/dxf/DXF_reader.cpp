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

    bool isFresh() const
    {
        return !dxf && groupCode == 0 && valueString.empty() && warnings.empty() && clockwise == 0 && !ended &&
               failureText.empty() && lines == 0 && skipped == 0;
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

// The first word of a line, or empty.
std::string firstWord(const std::string& line)
{
    std::size_t a = 0;
    while (a < line.size() && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
    std::size_t b = a;
    while (b < line.size() && !std::isspace(static_cast<unsigned char>(line[b]))) ++b;
    return line.substr(a, b - a);
}

// The line without the white space around it, or empty.
std::string trimmed(const std::string& line)
{
    std::size_t a = 0, b = line.size();
    while (a < b && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(line[b - 1]))) --b;
    return line.substr(a, b - a);
}

} // namespace

void DXF_reader::begin(std::FILE* file)
{
    dxf = file;
    ended = false;
    failureText.clear();
    lines = 0;
    skipped = 0;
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
    std::string line;
    if (ended || !readLine(line)) {
        ended = true;
        return 1;
    }
    const char* text = line.c_str();
    char* end = nullptr;
    errno = 0;
    const long code = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || code < INT_MIN || code > INT_MAX) {
        failureText = "Line " + std::to_string(lines) + " holds no group code: \"" + line.substr(0, 40) + "\".";
        ended = true;
        return 1;
    }
    groupCode = static_cast<int>(code);
    if (!readLine(line)) {
        if (failureText.empty()) failureText = "The file ends after group code " + std::to_string(code) + ".";
        ended = true;
        return 1;
    }
    // A value line without a word keeps the value before it. The texts of
    // codes 1 to 9 (names of layers, blocks and variables, handles) may
    // hold blanks and are read whole; any other value is its first word.
    std::string word = groupCode >= 1 && groupCode <= 9 ? trimmed(line) : firstWord(line);
    if (!word.empty()) valueString.swap(word);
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

bool DXF_reader::valueOutOfRange()
{
    if (!((groupCode >= 10 && groupCode <= 59) || (groupCode >= 210 && groupCode <= 239))) return false;
    // Text that is no number reads as 0, as the format's readers do; a
    // number that overflows or is not finite (inf, nan) cannot be drawn.
    const double v = std::strtod(valueString.c_str(), nullptr);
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
    else if (type == "INSERT")
        entity = new DXF_INSERT;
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
