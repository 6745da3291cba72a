/*
 * Loads a raw elevation tile of 4800 x 6000 heights and draws it as strips of quads. Load checks
 * the size, reads the heights, takes the corner from the file name, projects the grid and then
 * computes normals; projection needs the corner first. Samples, vertices and normals are parallel
 * arrays indexed by row * columns + column, row 0 in the north. Worker threads fill disjoint bands
 * of rows and are joined before the results are used. DrawLowRes draws a thinned grid in one call
 * and rewinds highResRow, from which DrawHighRes adds one full-resolution strip per call.
 */
#include "objects/terrain/Srtm.h"

#include "engine/draw/DrawContext.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "kyrx/geo/Projection.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include <GL/glew.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

namespace {

const std::size_t tileSamples = static_cast<std::size_t>(Srtm::columns) * Srtm::rowCount;

std::string number(float v)
{
    // The classic locale keeps a point as the decimal sign whatever the global locale is.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

// One transformation of the whole tile's batches, made from the two
// references' text so that each thread has a transformation of its own.
struct Transformation {
    OGRSpatialReference source, target;
    OGRCoordinateTransformation* ct = nullptr;
    Transformation(const std::string& from, const std::string& to)
    {
        // Traditional order puts longitude in x and latitude in y, which is how projectVertices
        // fills its batches; a geographic reference may otherwise expect latitude first.
        source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (source.importFromWkt(from.c_str()) != OGRERR_NONE || target.importFromWkt(to.c_str()) != OGRERR_NONE)
            return;
        source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        ct = OGRCreateCoordinateTransformation(&source, &target);
    }
    ~Transformation()
    {
        if (ct) OGRCoordinateTransformation::DestroyCT(ct);
    }
};

std::string wktOf(const kyrx::ogr::SpatialReference& reference)
{
    if (!reference) return std::string();
    char* text = nullptr;
    if (reference.get()->exportToWkt(&text) != OGRERR_NONE) {
        // exportToWkt allocates the text with GDAL's own allocator, so CPLFree releases it on both
        // paths.
        CPLFree(text);
        return std::string();
    }
    std::string wkt = text ? text : "";
    CPLFree(text);
    return wkt;
}

} // namespace

unsigned& Srtm::threadSetting = engineContext.srtmThreads;

unsigned Srtm::loadThreads()
{
    // A setting above 0 is used as it is, without the limit of 8. hardware_concurrency may answer
    // 0 when the count is unknown, which max turns into 1.
    return threadSetting > 0 ? threadSetting : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

const char* const Srtm::contextMenu =
    "{{Attributes} {attribute panel show} {} {} {Hide} hide {show} show {Wireframe} {wireframe 1} {Solid} "
    "{wireframe 0} {Allow Edit} {edit 1} {DisallowEdit} {edit 0} {Goto} goto {hud on} {hud 1} {hud off} {hud 0} }";

// At 1/120 degree per cell the 4800 columns span 40 degrees of longitude and the 6000 rows 50
// degrees of latitude.
Srtm::Srtm()
    : Object(1, 1 | 512), lastSkip(0), stripsDrawn(0), verticesSent(0), sampleCount(0), highResRow(0), west(0),
      north(0), cellDegrees(1.0f / 120)
{
    // The tile is raw data: no BEGIN line to look for.
    binaryFile = 1;
}

Srtm::~Srtm() {}

void Srtm::registerType() { ObjectType<Srtm>::registerAs("Srtm", "srtm", contextMenu); }

ObjectRegistrationEntry* Srtm::getRegistrationEntry() { return ObjectType<Srtm>::entry(); }

// The search for n or s starts after the first letter, which gives the east or west side. For
// w140n40 the number after w is 140, negated to -140, and the number after n is 40; e020s10 gives
// 20 and -10. Without an n or s the outputs stay untouched.
bool Srtm::cornerOf(const std::string& name, float& westOut, float& northOut)
{
    if (name.size() < 2) return false;
    // Letters of either case: the tiles come named in capitals (W140N40).
    const char* hemisphere = std::strpbrk(name.c_str() + 1, "nsNS");
    if (!hemisphere) return false;
    westOut = static_cast<float>(parseDouble(name.c_str() + 1));
    if (name[0] == 'w' || name[0] == 'W') westOut = -westOut;
    northOut = static_cast<float>(parseDouble(hemisphere + 1));
    if (*hemisphere == 's' || *hemisphere == 'S') northOut = -northOut;
    return true;
}

// Fills the normals of rows from up to, but not including, to. Each is the vector (b, a, 1000)
// scaled to length 32767, the short that OpenGL reads as 1. Flat ground gives (0, 0, 32767); a
// fall of 1000 to the east gives b = 1000, a length of about 1414.2 and so (23169, 0, 23169).
void Srtm::computeNormals(const short* h, short* n, int from, int to)
{
    const int last = rowCount - 1;
    for (int r = from; r < to && r < last; ++r) {
        const short* row = h + static_cast<std::size_t>(r) * columns;
        const short* south = row + columns;
        short* out = n + 3 * static_cast<std::size_t>(r) * columns;
        for (int c = 0; c + 1 < columns; ++c) {
            // Rows run southwards, so a surface falling to the south (its
            // southern sample lower) leans its normal towards -y. A void
            // neighbour gives no slope.
            int b = isVoid(row[c]) || isVoid(row[c + 1]) ? 0 : row[c] - row[c + 1];
            int a = isVoid(row[c]) || isVoid(south[c]) ? 0 : south[c] - row[c];
            double len = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b + 1000000.0);
            out[3 * c] = static_cast<short>(static_cast<int>(b / len * 32767));
            out[3 * c + 1] = static_cast<short>(static_cast<int>(a / len * 32767));
            out[3 * c + 2] = static_cast<short>(static_cast<int>(1000 / len * 32767));
        }
        std::memcpy(out + 3 * (columns - 1), out + 3 * (columns - 2), 3 * sizeof(short));
    }
    // The last row has no southern neighbour and repeats the one above, which must already be
    // computed, so both rows belong in the same band. With 8 workers the last band holds rows 5250
    // to 5999.
    if (to >= last)
        std::memcpy(n + 3 * static_cast<std::size_t>(last) * columns, n + 3 * static_cast<std::size_t>(last - 1) * columns,
                    3 * columns * sizeof(short));
}

// Needs west, north and the tile's spatial reference to be set. It answers false when either
// reference has no text or any band fails, and vertices may then be partly filled.
bool Srtm::projectVertices(double originX, double originY)
{
    Scene3D* scene = Scene3D::mainScene;
    std::string from = wktOf(spatialReference), to = scene ? wktOf(scene->getSpatialReference()) : std::string();
    if (from.empty() || to.empty()) return false;
    vertices.assign(2 * tileSamples, 0.0f);
    const unsigned workers = loadThreads();
    // One char per worker: the packed bits of a vector<bool> would make neighbouring threads write
    // to the same memory.
    std::vector<char> ok(workers, 1);
    std::vector<std::thread> bands;
    for (unsigned i = 0; i < workers; ++i) {
        int first = static_cast<int>(static_cast<long long>(rowCount) * i / workers);
        int end = static_cast<int>(static_cast<long long>(rowCount) * (i + 1) / workers);
        bands.emplace_back([this, &from, &to, &ok, i, first, end, originX, originY] {
            Transformation t(from, to);
            if (!t.ct) {
                ok[i] = 0;
                return;
            }
            std::vector<double> x(columns), y(columns);
            for (int r = first; r < end; ++r) {
                const double lat = north - static_cast<double>(cellDegrees) * r;
                for (int c = 0; c < columns; ++c) {
                    x[c] = static_cast<double>(cellDegrees) * c + west;
                    y[c] = lat;
                }
                if (!t.ct->Transform(columns, x.data(), y.data())) ok[i] = 0;
                float* out = vertices.data() + 2 * static_cast<std::size_t>(r) * columns;
                for (int c = 0; c < columns; ++c) {
                    // The origin is subtracted in double before narrowing, because a float near
                    // 5,000,000 can only step by 0.5.
                    out[2 * c] = static_cast<float>(x[c] - originX);
                    out[2 * c + 1] = static_cast<float>(y[c] - originY);
                }
            }
        });
    }
    for (std::thread& b : bands) b.join();
    return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}

int Srtm::Load()
{
    if (int failed = Open(boost::filesystem::path())) return failed;
    std::FILE* file = GetReadFile();
    std::fseek(file, 0, SEEK_END);
    long bytes = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // Raw heights carry no header to check, so the file must be exactly 57,600,000 bytes long.
    if (bytes < 0 || static_cast<std::size_t>(bytes) != 2 * tileSamples) {
        reportError(formatC("%s is not an SRTM tile: a tile holds %zu bytes (4800 x 6000 heights), the file %ld",
                            filename.string().c_str(), 2 * tileSamples, bytes));
        Close();
        return 1;
    }
    sampleCount = static_cast<int>(bytes / 2);
    samples.assign(tileSamples, 0);
    std::size_t got = std::fread(samples.data(), 2, tileSamples, file);
    Close();
    if (got != tileSamples) {
        reportError(formatC("Could not read %s: %zu of its %zu heights read", filename.string().c_str(), got, tileSamples));
        return 1;
    }
    // Big-endian heights to the host's order.
    for (short& s : samples) {
        unsigned short u = static_cast<unsigned short>(s);
        // The bytes 01 2C, read on a little-endian host as 0x2C01, become 0x012C, which is 300.
        s = static_cast<short>(static_cast<unsigned short>((u >> 8) | (u << 8)));
    }
    // The corner is in the name without its extension (whose "s" would
    // otherwise be taken for the southern hemisphere).
    std::string name = filename.filename().string();
    if (!cornerOf(filename.stem().string(), west, north)) {
        reportError(name + ": the name of an SRTM tile gives its north-west corner, as in w140n40");
        return 1;
    }
    reportNotice("north:" + number(north) + "\twest: " + number(west));
    reportNotice("Projecting...");
    // The central longitude in double precision: 2400 float cells of
    // 1/120 degree come to a little more than 20 degrees, which on a zone
    // boundary would pick the zone east of it.
    autoProjection(west + 2400.0 / 120.0, north);
    // Without a main scene the target reference is empty and the load ends in the projection error
    // below.
    kyrx::geo::Projection toScene(spatialReference, Scene3D::mainScene ? Scene3D::mainScene->getSpatialReference() : kyrx::ogr::SpatialReference());
    kyrx::Point<double> origin = toScene ? toScene(north, west, 0) : kyrx::Point<double>::Invalid();
    if (!origin.IsValid() || !projectVertices(origin[0], origin[1])) {
        reportError(name + ": the tile cannot be projected into the scene's map projection");
        return 1;
    }
    // The vertices are offsets from this same origin, so the position and the array must change
    // together.
    SetPosition(origin[0], origin[1], 0);
    reportNotice("done!");
    reportNotice("Calculating normals...");
    normals.assign(3 * tileSamples, 0);
    const unsigned workers = loadThreads();
    std::vector<std::thread> bands;
    for (unsigned i = 0; i < workers; ++i) {
        int first = static_cast<int>(static_cast<long long>(rowCount) * i / workers);
        int end = static_cast<int>(static_cast<long long>(rowCount) * (i + 1) / workers);
        bands.emplace_back([this, first, end] { computeNormals(samples.data(), normals.data(), first, end); });
    }
    for (std::thread& b : bands) b.join();
    // The box, for framing and culling: the projected corners and the
    // heights that are there (0 for a tile of voids alone).
    short lowest = 0, highest = 0;
    bool any = false;
    for (short h : samples) {
        if (isVoid(h)) continue;
        if (!any || h < lowest) lowest = h;
        if (!any || h > highest) highest = h;
        any = true;
    }
    bbox.reset();
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the south row and bit 1 the east column: north-west, south-west,
        // north-east, south-east.
        std::size_t i = static_cast<std::size_t>(k & 1 ? rowCount - 1 : 0) * columns + (k & 2 ? columns - 1 : 0);
        kyrx::Point<double> p(origin[0] + vertices[2 * i], origin[1] + vertices[2 * i + 1], lowest);
        if (k == 0) bbox.set(p);
        bbox.expand(p);
    }
    bbox.top = highest;
    reportNotice("done!");
    registerLabel();
    return 0;
}

// The step between drawn samples is the larger of the two demands, held within 1 to 35. Detail 1
// asks for 26 and a pixel size of 30000 for 30, so 30 wins. While recording, steps of 1 to 3
// become 4, which limits the vertices recorded.
int Srtm::lowResSkip(float detail, double pixelSize, bool recording)
{
    // Huge or non-numeric details and pixel sizes stay inside the steps.
    long long skip = cellIndex(detail * 25 + 1);
    const long long ps = cellIndex(pixelSize / 1000);
    if (ps > skip) skip = ps;
    if (skip > 35) skip = 35;
    if (recording && skip <= 3) skip = 4;
    return static_cast<int>(std::max(skip, 1LL));
}

void Srtm::strip(int a, int b, int skip)
{
    // A pair of samples with a void ends the strip, which begins again at
    // the next pair without one: no quad touches a void.
    bool open = false;
    auto pair = [&](int c) {
        const std::size_t ia = static_cast<std::size_t>(a) * columns + c, ib = static_cast<std::size_t>(b) * columns + c;
        if (isVoid(samples[ia]) || isVoid(samples[ib])) {
            if (open) glEnd();
            open = false;
            return;
        }
        if (!open) glBegin(GL_QUAD_STRIP);
        open = true;
        for (std::size_t i : {ia, ib}) {
            glNormal3sv(normals.data() + 3 * i);
            glVertex3f(vertices[2 * i], vertices[2 * i + 1], samples[i]);
        }
        verticesSent += 2;
    };
    int c = 0;
    // With skip 26 the loop's last column is 4784, so column 4799 is added; with skip 1 the loop
    // reaches 4799 itself.
    for (; c < columns; c += skip) pair(c);
    // The eastern edge closes the strip when the step passes it.
    if (c - skip < columns - 1) pair(columns - 1);
    if (open) glEnd();
    ++stripsDrawn;
}

void Srtm::DrawLowRes(float detail, const DrawContext& context)
{
    if (samples.empty() || normals.empty() || vertices.empty()) return;
    double pixelSize = context.pixelSize();
    int skip = lowResSkip(detail, pixelSize, context.isRecording());
    if (reportDebugEnabled()) reportDebug(formatC("skip: %d ps: %d", skip, static_cast<int>(pixelSize / 1000)));
    lastSkip = skip;
    stripsDrawn = verticesSent = 0;
    EnableTexture(0);
    glColor3f(1, 1, 1);
    int r = 0;
    for (; r + skip < rowCount; r += skip) {
        strip(r, r + skip, skip);
        // Closes the southern edge with a narrower strip. With skip 26 the last full strip joins
        // rows 5954 and 5980, and this one joins 5980 and 5999.
        if (r + 2 * skip > rowCount - 1 && r + skip < rowCount - 1) strip(r + skip, rowCount - 1, skip);
    }
    DisableTexture();
    highResRow = 0;
}

int Srtm::DrawHighRes(int, const DrawContext&)
{
    if (highResDone || samples.empty() || normals.empty() || vertices.empty()) {
        highResDone = 1;
        return highResDone;
    }
    EnableTexture(0);
    glColor3f(1, 1, 1);
    // Each strip uses its row and the next, so the last one starts at row 5998 and a whole pass
    // takes 5999 calls.
    strip(highResRow, highResRow + 1, 1);
    DisableTexture();
    ++highResRow;
    if (highResRow > rowCount - 2) highResDone = 1;
    return highResDone;
}
