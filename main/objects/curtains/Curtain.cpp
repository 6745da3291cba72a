// The curtain's keyword file: its header words, the column lines with their
// hexadecimal samples, the extent and path length worked out on reading, and
// the summary of a load.
#include "objects/curtains/Curtain.h"

#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectType.h"
#include "utilities/Report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

// The position of a word is its keyword number, so the order must match CurtainKeyword: "CLUT" is
// entry 7 and "NTH" entry 14. The empty string ends the table.
const char* const Curtain::CurtainNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY",
                                             "DEGRADATION", "ON", "OFF", "CLUT", "RGB", "RGBA", "USE_LIGHTING",
                                             "XY_ONLY", "NCOLS", "Z_STEP", "NTH", ""};

namespace {

const char* const dataTypeNames[] = {"CLUT", "RGB", "RGBA"};
// Indexed by dataType. The file spells each byte as two hexadecimal digits, so an RGB sample takes
// six characters.
const int bytesPerSample[] = {1, 3, 4};

// The shortest column line: "x y n" and its line end.
const long shortestColumnLine = 6;

int hexDigit(char c)
{
    const int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

} // namespace

// The colour table starts opaque black, so a CLUT curtain is drawn black until UpdateTexture
// brings it colours.
Curtain::Curtain()
    : Object(1, 513), dataType(0), useLighting(false), firstPanel(0), xyOnly(false), zStep(0), nCols(0), nPanels(0),
      pathLength(0), meanInterval(0), colorTable(256), extent{0, 0, 0, 0, 0, 0}
{
    SetTypeAndVersion("CURTAIN", 1, 0);
    SetKeywordTable(CurtainNames);
    degradation = NTH;
}

Curtain::~Curtain() = default;

void Curtain::registerType() { ObjectType<Curtain>::registerAs("Curtain", "ctn", defaultContextMenu); }

ObjectRegistrationEntry* Curtain::getRegistrationEntry() { return ObjectType<Curtain>::entry(); }

// The digit test also rejects the terminating zero, so a string of one digit gives -1 and nothing
// past its end is read. "1F" gives 16 * 1 + 15 = 31.
int Curtain::fromhex(const char* text)
{
    if (!text || !text[0]) return -1;
    const int high = hexDigit(text[0]);
    const int low = hexDigit(text[1]);
    if (high < 0 || low < 0) return -1;
    return 16 * high + low;
}

// ---------------------------------------------------------------- header

int Curtain::processField(int keyword, char** fields)
{
    switch (keyword) {
    case CLUT:
    case RGB:
    case RGBA:
        // Turns the keyword into an index for bytesPerSample and dataTypeNames: CLUT gives 0, RGB
        // 1 and RGBA 9 - 7 = 2.
        dataType = keyword - CLUT;
        return 0;
    case USE_LIGHTING:
        useLighting = true;
        return 0;
    case XY_ONLY:
        xyOnly = true;
        return 0;
    case NCOLS: {
        int i = 1;
        nCols = ConvertInt(i);
        return 0;
    }
    case Z_STEP: {
        int i = 1;
        zStep = ConvertFloat(i);
        return 0;
    }
    // Words that are not the curtain's own, such as those before CLUT in the table, are left to
    // the base class.
    default:
        return Object::processField(keyword, fields);
    }
}

int Curtain::writeTo(std::FILE*) { return 1; }

// ---------------------------------------------------------------- reading

int Curtain::readFrom(std::FILE* file)
{
    if (Object::readFrom(file)) return 1;
    // With a step of 0 the bottom of each column would equal its top and nothing could be drawn.
    if (zStep == 0) {
        reportError("Z_STEP cannot be 0");
        return 1;
    }
    // A negative count means no columns as well.
    if (nCols <= 0) {
        reportError("Curtain contains no columns. No data loaded.\n\n");
        return 1;
    }
    // Of the three data types only RGBA reads an alpha from the file.
    if (dataType == RGBA - CLUT) setTransparencyLevel(1);

    // From here on each return has to close the progress display first.
    createProgress("");
    const bool read = readColumns();
    if (!read) {
        killProgress();
        return 1;
    }

    // The extent in the scene: the columns as read, in the frame of the
    // object's origin.
    projectXY(columnPositions, 1);
    const kyrx::Point<double> origin = GetPosition();
    // The x and y in extent were taken before projectXY ran, so the box is built again from the
    // positions. Only the heights still come from extent.
    bbox.reset();
    for (int i = 0; i < nCols; ++i) {
        const kyrx::Point<double>& p = columnPositions[i];
        const kyrx::Point<double> at(p[0] + origin[0], p[1] + origin[1], extent[4] + origin[2]);
        if (i == 0)
            bbox.set(at);
        else
            bbox.expand(at);
    }
    // The loop gave the box points at a single height, so the vertical range is set here: the
    // highest column top and the lowest column bottom, both moved by the origin's height.
    bbox.top = extent[4] + origin[2];
    bbox.bottom = extent[5] + origin[2];
    if (parent) parent->setBBoxStale();

    pathLength = 0;
    for (int i = 0; i + 1 < nCols; ++i)
        pathLength += std::hypot(columnPositions[i + 1][0] - columnPositions[i][0],
                                 columnPositions[i + 1][1] - columnPositions[i][1]);
    // The first and last columns reach half an interval beyond their positions, as boundary()
    // draws them. Columns at x = 0, 10 and 20 give 20 between them plus 5 at each end, 30 in all.
    if (nCols >= 2) {
        pathLength += 0.5 * std::hypot(columnPositions[1][0] - columnPositions[0][0], columnPositions[1][1] - columnPositions[0][1]);
        pathLength += 0.5 * std::hypot(columnPositions[nCols - 1][0] - columnPositions[nCols - 2][0], columnPositions[nCols - 1][1] - columnPositions[nCols - 2][1]);
    }
    meanInterval = nCols >= 2 ? pathLength / (nCols - 1) : 0.0;

    // The normals must come before the panels, because boundary() uses the normal to give a lone
    // column its width.
    CalculateNormals();
    if (!BuildPanelSurfaces()) {
        releasePanels();
        killProgress();
        return 1;
    }
    ReportLine(Severity::Notice) << "Creating panels...";
    for (int k = 0; k < nPanels; ++k) {
        BuildPanelTexture(panels[k]);
        // Reading the columns took the progress up to 90, and the panels share the last 10: the
        // second of four panels reports 92.5.
        updateProgress(90.0 + k * 10.0 / nPanels, "");
    }
    Print();
    // Loading is not an edit, so the flag is cleared once everything is built.
    setEdited(0);
    killProgress();
    return 0;
}

bool Curtain::readColumns()
{
    const int bytes = bytesPerSample[dataType];
    // A full line is x, y, z, n and data, or x, y, n and data with XY_ONLY. One field fewer is
    // accepted here, and further down only for a column of 0 samples.
    const int most = xyOnly ? 4 : 5;
    try {
        // Room for as many columns as the file can hold lines, at most.
        long room = nCols;
        struct stat info;
        // NCOLS is only what the header claims, so the reservation is limited by the file's size:
        // 600 bytes can hold at most 600 / 6 + 1 = 101 lines. Without an open file or its size,
        // the claimed count is used.
        if (GetReadFile() && fstat(fileno(GetReadFile()), &info) == 0)
            room = std::min<long>(room, static_cast<long>(info.st_size) / shortestColumnLine + 1);
        columns.clear();
        columns.reserve(static_cast<std::size_t>(room));
        columnPositions.clear();
        columnPositions.reserve(static_cast<std::size_t>(room));
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating space for curtain!");
        return false;
    }
    // These names refer to the elements of extent, so updating them fills the member directly.
    double& west = extent[0];
    double& east = extent[1];
    double& south = extent[2];
    double& north = extent[3];
    double& top = extent[4];
    double& bottom = extent[5];
    for (int i = 1; i <= nCols; ++i) {
        char** line = NextLine(1, 0);
        if (!line) {
            ReportLine(Severity::Error) << "Error reading curtain column " << i << "!";
            return false;
        }
        const int count = getNumFields();
        if (count != most && count != most - 1) {
            ReportLine(Severity::Error) << "Curtain column " << i
                                        << " has missing/extra fields, should be <x, y, z, n, data>!";
            return false;
        }
        // The conversions move f on to the next field, so they must run in the order of the line.
        // After n, f stands at the data field.
        int f = 0;
        double x = ConvertDouble(f);
        double y = ConvertDouble(f);
        // With reversed axes the first number on the line is y.
        if (reversedXY) std::swap(x, y);
        // With XY_ONLY the line has no z, so f stays where it is and the column hangs from height
        // 0.
        const float z = xyOnly ? 0.0f : ConvertFloat(f);
        const int n = ConvertInt(f);
        // A top of 100 with 20 samples and a step of 2.5 gives a bottom of 50.
        const double columnBottom = z - n * zStep;
        // The first column sets the extent outright, since the members still hold zeros or the
        // values of an earlier read.
        if (i == 1) {
            west = east = x;
            south = north = y;
            top = z;
            bottom = columnBottom;
        } else {
            west = std::min(west, x);
            east = std::max(east, x);
            south = std::min(south, y);
            north = std::max(north, y);
            top = std::max(top, static_cast<double>(z));
            bottom = std::min(bottom, columnBottom);
        }
        try {
            // Both vectors grow together, so columns[i] and columnPositions[i] describe the same
            // column.
            columns.emplace_back(0);
            columnPositions.emplace_back(static_cast<float>(x), static_cast<float>(y), z);
        } catch (const std::bad_alloc&) {
            reportError("Out of memory allocating space for curtain!");
            return false;
        }
        ColumnData& column = columns.back();
        if (count == most - 1) {
            // The data may be absent only when the line itself declares no samples.
            if (n != 0) {
                ReportLine(Severity::Error) << "Curtain column " << i << " missing data!";
                return false;
            }
            column.SetSize(0, dataType);
            continue;
        }
        const char* data = line[f];
        const long long length = static_cast<long long>(std::strlen(data));
        // The data must have exactly the declared length: 2 RGB samples need 2 * 3 * 2 = 12
        // digits. A negative n cannot match a length and is refused here as well, before it sizes
        // anything. The product is taken in long long so that a large n does not overflow.
        if (length != static_cast<long long>(n) * bytes * 2) {
            ReportLine(Severity::Error) << "Curtain column " << i << " number of samples " << n
                                        << " does not match amount of data " << length / (bytes * 2) << "!";
            return false;
        }
        column.SetSize(n, dataType);
        // SetSize has already reported the lack of memory and left nSteps at 0, so no second
        // message is needed.
        if (column.nSteps != n) return false;
        updateProgress((i - 1) * 90.0 / nCols, "");
        for (int k = 0; k < n; ++k) {
            // The 255 is the alpha of RGB samples, whose three bytes leave the last value
            // untouched.
            int value[4] = {0, 0, 0, 255};
            for (int b = 0; b < bytes; ++b) {
                // Sample k begins at byte k * bytes. For RGB, the blue of sample 1 is byte 5 and
                // so digits 10 and 11.
                value[b] = fromhex(data + 2 * (static_cast<long long>(k) * bytes + b));
                if (value[b] < 0) {
                    ReportLine(Severity::Error) << "Column " << i << " invalid hex number in data line!";
                    return false;
                }
            }
            if (dataType == 0) {
                column.indices[k] = static_cast<unsigned char>(value[0]);
            } else {
                // Colours are stored four bytes apart for RGB too, so the panel textures can copy
                // both types in the same way.
                unsigned char* c = &column.colors[static_cast<std::size_t>(k) * 4];
                for (int b = 0; b < 4; ++b) c[b] = static_cast<unsigned char>(value[b]);
            }
        }
    }
    return true;
}

// Uses the bounding box and path length, so readFrom calls it after both are worked out.
void Curtain::Print()
{
    ReportLine(Severity::Notice) << "Curtain: " << GetFilename().filename().string();
    ReportLine(Severity::Notice) << "  data type " << dataTypeNames[dataType] << ", " << nCols
                                 << " columns, depth interval =  " << zStep;
    ReportLine(Severity::Notice) << "  path length = " << pathLength << " mean horizontal interval = " << meanInterval;
    ReportLine(Severity::Notice) << "  bounding box = [" << bbox.west << ", " << bbox.south << ", " << bbox.bottom
                                 << "]  [" << bbox.east << ", " << bbox.north << ", " << bbox.top << "]";
}

void Curtain::useNewHeightExaggeration(float exaggeration) { Object::useNewHeightExaggeration(exaggeration); }

// A curtain is a vertical sheet and offers no ground height, so each query gets the invalid value
// and the height pointer is left alone.
float Curtain::GetHeightAt(double, double, double*, unsigned char) { return Object::invalidHeight; }
