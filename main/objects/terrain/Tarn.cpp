/*
 * Ties a height grid to the scene's object framework: it loads the grid from its own file or from
 * a netCDF variable, keeps position, box, centre and normals in step, and draws the surface as
 * triangle strips. Heights and normals live in TarnGrid, while bbox is a copy that syncBox must
 * refresh after the grid's box changes. For drawing, viewOf turns the OpenGL matrices into view,
 * the footprint or zoneStrips picks rows and steps from it, and DrawShadedStrip sends them. A pass
 * sets drawing and brackets its strips with beginColours and endColours. High-resolution passes
 * carry on from highResRow until highResDone is set.
 */
#include "objects/terrain/Tarn.h"

#include "kyrx/XmlBase.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/TextureMap.h"
#include "kyrx/netcdf/File.h"
#include "objects/netcdf/NetCDFSceneData.h"
#include "objects/terrain/RubberbandInteractor.h"
#include "objects/terrain/TarnStrip.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// The strip's OpenGL calls: one normal, an optional colour coordinate and
// one vertex per cell with data.
struct GLStrip {
    // True when the stored normals already hold the exaggeration; they then go out unchanged and
    // the two scales below are not used.
    bool precomputed;
    float normalScale; // on the fly: 1 / 32767
    float zScale;      // on the fly: 1 / (shade x height exaggeration)
    // May be null. DrawShadedStrip asks for colour heights only when it is set, so colourHeight
    // does not test it.
    TextureMap* colours;
    long vertices = 0;
    void begin() { glBegin(GL_TRIANGLE_STRIP); }
    void end() { glEnd(); }
    // Stretching heights by e turns a normal (x, y, z) into the direction (x, y, z / e), so
    // scaling z alone is enough. With shade 1 and exaggeration 2, (0.6, 0, 0.8) becomes (0.6, 0,
    // 0.4). The result is no longer of unit length.
    void normal(const short* n)
    {
        if (precomputed)
            glNormal3sv(n);
        else
            glNormal3f(n[0] * normalScale, n[1] * normalScale, n[2] * normalScale * zScale);
    }
    void colourHeight(double h) { colours->SetHeight(h); }
    void vertex(float x, float y, float z)
    {
        glVertex3f(x, y, z);
        ++vertices;
    }
};

// 4x4 column-major helpers for the view taken from the OpenGL matrices.
bool invert(const double m[16], double out[16])
{
    // The cofactors are gathered in a local array, so out may be the same array as m. The formula
    // serves row-major and column-major matrices alike, because transposing and inverting can be
    // swapped.
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
        m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
        m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
        m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
        m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
        m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
        m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
        m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
        m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
        m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
        m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
        m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
        m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
        m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
        m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
        m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
        m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exactly zero or non-finite determinant is refused, and out is then left untouched.
    if (det == 0 || !std::isfinite(det)) return false;
    for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
    return true;
}

// Computes out = a * b for column-major matrices, so b acts on a point first. out must be a
// separate array, since a and b are still being read while it is written.
void multiply(const double a[16], const double b[16], double out[16])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = s;
        }
}

// Applies a column-major matrix to (x, y, z, w); false when w comes out 0.
bool apply(const double m[16], const double in[4], double out[3])
{
    double v[4];
    for (int r = 0; r < 4; ++r) v[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    // out keeps its former contents in this case; viewOf therefore zeroes its point before the
    // call.
    if (v[3] == 0) return false;
    for (int i = 0; i < 3; ++i) out[i] = v[i] / v[3];
    return true;
}

// out must not be a or b: the later components still read the inputs after the first one is
// written.
void cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

const char* const Tarn::contextMenu =
    "{{Attributes} {attribute panel show} {} {} {Hide} hide {show} show {Wireframe} {wireframe 1} "
    "{Solid} {wireframe 0} {Allow Edit} {edit 1} {DisallowEdit} {edit 0} {Goto} goto {hud on} {hud 1} "
    "{hud off} {hud 0} {Fuse} fuse {Restore holes} restore {Rubberband} {rubberband} }";
// Both statics are references into engineContext, so a change made there reaches every Tarn at its
// next draw.
float (&Tarn::surfaceColor)[4] = engineContext.terrainSurfaceColor;
int& Tarn::useHighResZone = engineContext.terrainHighResZone;

Tarn::Tarn(int live)
    : Object(1, 0x201), TarnGrid(live), stripsDrawn(0), verticesSent(0), view{}, haveView(false),
      haveFootprint(false), drawing(nullptr), coloursOn(false), stripMode(0), stripZScale(1), dynamicTides(nullptr),
      tideTableTides(nullptr)
{
    SetTypeAndVersion("TARN", 1, 1);
    SetKeywordTable(TarnNames);
}

Tarn::~Tarn()
{
    // The rubberband outlives this object and would keep a dangling pointer. It is detached only
    // when it is attached to this Tarn, so one working on another grid is left alone.
    if (tarnRubberband && tarnRubberband->getTarn() == this) tarnRubberband->attachToTarn(nullptr);
}

Object* Tarn::instantiate() { return new Tarn(0); }

void Tarn::registerType() { ObjectType<Tarn>::registerAs("Tarn", "tarn", contextMenu, instantiate); }

ObjectRegistrationEntry* Tarn::getRegistrationEntry() { return ObjectType<Tarn>::entry(); }

TarnGrid::Placement Tarn::placement() const
{
    Placement at{0, 0, 0, 1};
    if (posable) {
        kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
        at.x = p[0];
        at.y = p[1];
        at.z = p[2];
        float s = static_cast<float>(posable->getScale(PoseMask::CurrentScale));
        // Without a posable the grid stands at the origin with scale 1. A zero, negative or NaN
        // scale also becomes 1, so the users of a placement can count on a positive scale.
        at.scale = s > 0 ? s : 1.0f;
    }
    return at;
}

// Drawing, calculateCenter and footprintGrid read bbox, not the grid's box, so this has to follow
// each change of the grid's box and come before the centre is worked out.
void Tarn::syncBox()
{
    const BBox& g = getGridBox();
    bbox.west = g.west;
    bbox.east = g.east;
    bbox.south = g.south;
    bbox.north = g.north;
    bbox.top = g.top;
    bbox.bottom = g.bottom;
}

int Tarn::Load() { return Object::Load(); }

// The header comes first and goes through processField, which sets originRead; the body follows
// from where the header reading stopped. A grid that exists by then is kept: the body is not read,
// the box is made flat at height 0 and only the normals are computed again.
int Tarn::readFrom(std::FILE* file)
{
    originRead = false;
    if (Object::readFrom(file)) return 1;
    // The file ended inside the line that ends the header (no line end
    // after it): the header was cut, and its origin may be too.
    if (originRead && std::feof(file)) {
        reportError(leafName() + " ends inside its LOCAL_ORIGIN line: the grid is not loaded");
        return 1;
    }
    reportNotice("loading...");
    createProgress("");
    auto progress = [this](int percent) { updateProgress(percent); };
    bool hadGrid = hasGrid();
    if (!hadGrid) {
        // Both ways out after createProgress have to call killProgress. The body's own failure
        // code is passed on to the caller.
        if (int failed = readBody(file, progress)) {
            std::string badText = noNumberText(leafName());
            if (!badText.empty()) reportError(badText);
            killProgress();
            return failed;
        }
        std::string outsideValues = outsideText(leafName());
        if (!outsideValues.empty()) reportError(outsideValues);
        std::string shortText = shortfallText(leafName());
        if (!shortText.empty()) reportWarning(shortText);
    }
    // Taken after the header, so that the box is laid out from the position in force once the
    // header has been read.
    Placement at = placement();
    setBoxFromRange(at.x, at.y);
    if (hadGrid) gridBoxRef().top = gridBoxRef().bottom = 0;
    syncBox();
    calculateCenter();
    reportNotice("Calculating normals...");
    updateTitle("Calculating normals...");
    CalculateNormals(normalExaggeration(), 80, progress);
    killProgress();
    reportIfNoSurface(leafName());
    return 0;
}

int Tarn::processField(int keyword, char** fields)
{
    if (keyword == LOCAL_ORIGIN) originRead = true;
    if (keyword == SHAPE) {
        // A word outside the table is reported by the keyword lookup.
        const char* word = getNumFields() > 1 ? fields[1] : nullptr;
        // Whatever the lookup does not recognise as FULLGRID counts as PARTIAL, and the line is
        // still treated as handled.
        shape = Lookup(word, 1, 0) == FULLGRID ? FULLGRID : PARTIAL;
        return 0;
    }
    // A result of 2 means the keyword is not one of the grid's, and it is then offered to the base
    // class. Other results, success or failure, end the search here.
    int result = processGridField(keyword, fields, getNumFields(), [this] { return lastLineName(); });
    if (result != 2) return result;
    return Object::processField(keyword, fields);
}

// The order matters: the grid's header, then the base object's fields, then the rows, because
// readFrom expects the cell data after the header has ended.
int Tarn::writeTo(std::FILE* file)
{
    if (!writeHeader(file)) return 1;
    if (Object::writeTo(file)) return 1;
    // A write that failed is told of by the save's commit, with the reason.
    return writeRows(file) && !std::ferror(file) ? 0 : 1;
}

int Tarn::loadFromNetCDF(const kyrx::netcdf::File& file, const std::string& heightVar,
                         const std::string& normalsVar, int timeIndex)
{
    Placement at = placement();
    // origin goes both ways: it starts as the present position and is read back after the load, as
    // the grid's loader may change it. When the load fails, position, box and centre stay as they
    // were. The position is set before calculateCenter, which looks heights up through
    // placement().
    double origin[3] = {at.x, at.y, at.z};
    if (TarnGrid::loadFromNetCDF(file, heightVar, normalsVar, timeIndex, origin)) return 1;
    SetPosition(origin[0], origin[1], origin[2]);
    syncBox();
    calculateCenter();
    reportIfNoSurface("netCDF variable " + heightVar);
    return 0;
}

std::string Tarn::SaveXMLrefusal() const
{
    if (!GetFilename().empty()) return "";
    // gridFromSceneData is set by LoadXML, and tells a grid that came with scene data from one
    // built by Initialize.
    return gridFromSceneData ? NetCDFSceneData::saveRefusal() : "it was made in memory and has no file";
}

// On failure the object deletes itself and returns null, so it must have been made with new, as
// instantiate does, and the caller may go on only with the returned pointer. A null node takes the
// same way out as a missing ncvar, so the node is valid in the lines after that test.
Object* Tarn::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    auto variable = node ? node.GetFirstAttribute("ncvar") : kyrx::xml::Base<rapidxml::xml_attribute<char>>();
    if (!variable) {
        reportError("Tarn element without ncvar: no grid to load");
        delete this;
        return nullptr;
    }
    auto normals = node.GetFirstAttribute("ncnorms");
    std::string normalsVar = normals ? normals.Value() : std::string();
    if (loadFromNetCDF(file, variable.Value(), normalsVar, getTimeIndex()) != 0) {
        delete this;
        return nullptr;
    }
    gridFromSceneData = true;
    return this;
}

// Replaces the grid with a new one of r rows and c columns, flat at height 0 in its box. The sizes
// are set before AllocateGrid, which takes no sizes itself. If allocation fails, what was obtained
// is released and rows and cols keep the new numbers, so hasGrid() and not the sizes tells whether
// there are cells.
void Tarn::Initialize(int r, int c, double size, bool alternate, bool tell)
{
    Placement at = placement();
    if (tell)
        ReportLine(Severity::Info) << "Initializing TARN with " << r << " rows and " << c << " columns at " << at.x
                                   << ", " << at.y;
    cols = c;
    rows = r;
    shape = FULLGRID;
    cellSize = static_cast<float>(size);
    useAlternateData = alternate;
    releaseGrid();
    if (AllocateGrid(true)) {
        releaseGrid();
        return;
    }
    resetDataRange();
    setBoxFromRange(at.x, at.y);
    gridBoxRef().top = gridBoxRef().bottom = 0;
    syncBox();
    CalculateNormals(normalExaggeration(), 80);
    // The parent's combined box includes this one, so it has to be worked out anew.
    if (ObjectCollection* p = getParent()) p->setBBoxStale();
}

void Tarn::reportIfNoSurface(const std::string& source) const
{
    // A strip joins two neighbouring rows, so a grid of 1 x 500 cells has points but no triangle.
    // This only warns; the load still counts as a success.
    if (!hasGrid() || (rows >= 2 && cols >= 2)) return;
    ReportLine(Severity::Warning) << source << ": a grid of " << cols << " x " << rows
                                  << " cells (columns x rows) shows no surface: a surface needs at least 2 columns "
                                     "and 2 rows.";
}

void Tarn::calculateCenter()
{
    double x = bbox.west + (bbox.east - bbox.west) / 2;
    double y = bbox.south + (bbox.north - bbox.south) / 2;
    double z = TarnGrid::GetHeightAt(x, y, nullptr, false, placement());
    // The middle cell may have no data. The centre then takes the box's bottom, so that it stays
    // near the grid instead of at the no-data value.
    if (z <= noHeight) z = bbox.bottom;
    center = kyrx::Point<double>(x, y, z);
}

kyrx::Point<double> Tarn::getPreferredOffset() { return center; }

// This and the following queries take scene coordinates and hand the current placement to the
// grid, so a Tarn that was moved answers for its new place without any change to the cells.
float Tarn::GetHeightAt(double x, double y, double* point, unsigned char useAlternate)
{
    return static_cast<float>(TarnGrid::GetHeightAt(x, y, point, useAlternate != 0, placement()));
}

float Tarn::GetHeightNear(double x, double y, float radius, int mode)
{
    return static_cast<float>(TarnGrid::GetHeightNear(x, y, radius, mode, placement()));
}

double Tarn::GetValue(double x, double y) const { return TarnGrid::GetValue(x, y, placement()); }

bool Tarn::HasValue(double x, double y) const { return TarnGrid::HasValue(x, y, placement()); }

bool Tarn::HasValueInRange(double x1, double y1, double x2, double y2) const
{
    return TarnGrid::HasValueInRange(x1, y1, x2, y2, placement());
}

void Tarn::Idle(double time)
{
    Object::Idle(time);
    refreshLiveCells(time);
}

void Tarn::refreshLiveCells(double time)
{
    // Only a grid with live cells pays for this on each idle call. Feeding may change the height
    // range, hence the box is copied afterwards.
    if (!liveCells) return;
    feedLiveCells(time, placement().z);
    syncBox();
}

void Tarn::useNewHeightExaggeration(float e)
{
    Object::useNewHeightExaggeration(e);
    precomputedExaggeration = e;
    // Precomputed normals hold the exaggeration and must be rebuilt. Normals scaled on the fly
    // need nothing here, as beginColours derives their z scale again for each pass.
    if (hasGrid() && !normalsOnTheFly) CalculateNormals(e, 80);
}

TarnFootprint::Grid Tarn::footprintGrid() const
{
    Placement at = placement();
    return TarnFootprint::Grid{rows, cols, cellSize, at.x, at.y, at.z, at.scale, bbox.bottom, bbox.top, zoneExtension};
}

void Tarn::beginColours()
{
    // Colouring by the alternate values or by the tide gives every vertex a
    // colour height, which only a colour table turns into a colour; a
    // picture lies where its own coordinates place it, as on a plain grid.
    stripTexture = useTextures ? GetCurrentTexture() : boost::shared_ptr<TextureMap>();
    const bool byHeights = useAlternateData || prepareTides().on;
    // Mode 3 sends a colour height with the vertices and needs colouring by values or tide, and a
    // texture of type 0 or none at all. Otherwise mode 0 is used.
    stripMode = byHeights && (!stripTexture || stripTexture->Type() == 0) ? 3 : 0;
    EnableTexture(stripMode);
    float exaggeration = 1;
    // Outside a pass drawing is null and the exaggeration counts as 1.
    if (drawing) exaggeration = drawing->heightExaggeration();
    float divisor = shadeExaggeration * (exaggeration == 0 ? 1 : exaggeration);
    // A zero exaggeration is replaced by 1 above, and a zero shade leaves the scale at 1, so
    // nothing divides by zero. Shade 2 with exaggeration 5 gives 0.1.
    stripZScale = divisor != 0 ? 1 / divisor : 1;
    coloursOn = true;
}

void Tarn::endColours()
{
    DisableTexture();
    // The shared pointer kept the texture alive while strips held its raw pointer; after this no
    // strip may use it.
    stripTexture.reset();
    coloursOn = false;
}

void Tarn::DrawShadedStrip(int row, int colFrom, int colTo, int step)
{
    if (!hasGrid()) return;
    glColor4fv(surfaceColor);
    // A pass enables the colours once for all its strips; a strip drawn on
    // its own enables them itself.
    bool own = !coloursOn;
    if (own) beginColours();
    GLStrip out;
    out.precomputed = !normalsOnTheFly;
    out.normalScale = 1.0f / 32767;
    out.zScale = stripZScale;
    out.colours = stripTexture.get();
    const TideFrame tides = prepareTides();
    if (tides.on && stripMode == 3 && out.colours) {
        auto colour = [this, &tides](int c, int r, float v) { return tideColourHeight(tides, c, r, v); };
        drawTarnStrip(*this, out, row, colFrom, colTo, step, false, &colour);
    } else {
        drawTarnStrip(*this, out, row, colFrom, colTo, step, stripMode == 3 && out.colours);
    }
    if (own) endColours();
    // DrawLowRes sets both counters to zero, while high-resolution passes add to them, so they run
    // on from the last low-resolution pass.
    ++stripsDrawn;
    verticesSent += out.vertices;
}

// Works out the view in scene coordinates from the current OpenGL matrices, so it must be called
// with the object's own modelview in place. If the matrices cannot be inverted, the view stays
// zero with eyeValid false; its pixel size of 0 leads lowResSteps to a near step of 1.
TarnViewInfo Tarn::viewOf(const DrawContext& context, const Placement& at, double bottom)
{
    TarnViewInfo v{};
    GLdouble model[16], proj[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, vp);
    double pm[16], inv[16];
    multiply(proj, model, pm);
    if (!invert(pm, inv)) {
        v.eyeValid = false;
        return v;
    }
    // The modelview holds the object's frame: scene = local + origin.
    const double offset[3] = {at.x, at.y, at.z};
    for (int i = 0; i < 8; ++i) {
        // The bits of the index name the corner: 4 is right, 2 is top, 1 is far. So 0 is near
        // bottom left and 6 near top right, which makes their midpoint the centre of the near
        // plane; 1 and 7 do the same for the far plane.
        bool right = i & 4, top = i & 2, far = i & 1;
        double ndc[4] = {right ? 1.0 : -1.0, top ? 1.0 : -1.0, far ? 1.0 : -1.0, 1.0};
        double p[3] = {0, 0, 0};
        apply(inv, ndc, p);
        for (int k = 0; k < 3; ++k) v.corner[i][k] = p[k] + offset[k];
    }
    // The eye is the point the whole transformation sends to infinity (the
    // clip-space direction (0, 0, 1, 0) taken back); a parallel projection
    // has none, and stands an eye far behind the near plane's centre. The
    // projection matrix may carry the view's own turns and shifts, so its
    // last element tells nothing of the kind of projection.
    const double toInfinity[4] = {0, 0, 1, 0};
    double e[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) e[r] += inv[k * 4 + r] * toInfinity[k];
    double extent = 0;
    for (int k = 0; k < 3; ++k) extent = std::max(extent, std::fabs(e[k]));
    // In a parallel projection e[3] is zero but for rounding, so it is compared with the size of
    // the other components, not with a fixed number.
    const bool perspective = std::fabs(e[3]) > 1e-12 * extent;
    v.eyeValid = std::isfinite(e[0]) && std::isfinite(e[1]) && std::isfinite(e[2]) && std::isfinite(e[3]);
    if (v.eyeValid) {
        if (perspective) {
            for (int k = 0; k < 3; ++k) v.eye[k] = e[k] / e[3];
        } else {
            double nearC[3], farC[3];
            for (int k = 0; k < 3; ++k) {
                nearC[k] = (v.corner[0][k] + v.corner[6][k]) / 2 - offset[k];
                farC[k] = (v.corner[1][k] + v.corner[7][k]) / 2 - offset[k];
            }
            // The eye stands a thousand view depths back: with the planes 100 units apart it is
            // 100000 units behind the near one. The offset was taken off the centres because the
            // line after this branch adds it for both kinds of projection.
            for (int k = 0; k < 3; ++k) v.eye[k] = nearC[k] - (farC[k] - nearC[k]) * 1000;
        }
        for (int k = 0; k < 3; ++k) v.eye[k] += offset[k];
    }
    double a[3], b[3], n[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = v.corner[1][k] - v.corner[0][k];
        b[k] = v.corner[5][k] - v.corner[0][k];
    }
    cross(a, b, n);
    // Only the sign of z matters to DrawLowRes. For an unrolled view whose lowest rays lead
    // forwards it is negative; it turns positive once they lead backwards. With 20 degrees from
    // axis to lower edge, a pitch of 45 down puts them at 65 (negative), a pitch of 80 at 100
    // (positive).
    v.underPlaneZ = n[2];
    for (int k = 0; k < 3; ++k) {
        a[k] = v.corner[2][k] - v.corner[3][k];
        b[k] = v.corner[7][k] - v.corner[3][k];
    }
    cross(a, b, n);
    v.abovePlaneZ = n[2];
    // A window's view keeps the volume's corners, its side planes and (in
    // perspective) its eye point itself, which serve while its projection
    // is the one drawn with; the matrices above serve every other drawing
    // (offscreen pictures of other sizes, drawing without a window).
    const double* drawn = context.hasProjection() ? context.projectionMatrix() : nullptr;
    bool same = drawn != nullptr;
    for (int i = 0; i < 16 && same; ++i) same = std::fabs(drawn[i] - proj[i]) <= 1e-9 * (1 + std::fabs(proj[i]));
    if (same) {
        kyrx::Point<double> c[8];
        bool valid = true;
        for (int i = 0; i < 8 && valid; ++i) {
            c[i] = context.volumeCorner(i);
            valid = context.hasVolume() && c[i].IsValid();
        }
        // A parallel view passes an invalid point on purpose, so that the far-off eye computed
        // above stays in use.
        const kyrx::Point<double> eye = perspective ? context.eyePoint() : kyrx::Point<double>::Invalid();
        if (valid) {
            for (int i = 0; i < 8; ++i)
                for (int k = 0; k < 3; ++k) v.corner[i][k] = c[i][k];
            v.underPlaneZ = context.underPlaneZ();
            v.abovePlaneZ = context.abovePlaneZ();
            if (eye.IsValid()) {
                for (int k = 0; k < 3; ++k) v.eye[k] = eye[k];
                v.eyeValid = true;
            }
        }
    }
    // The view direction gives pitch (positive looking down) and heading.
    double f[3], len = 0;
    for (int k = 0; k < 3; ++k) {
        f[k] = (v.corner[1][k] + v.corner[7][k]) / 2 - (v.corner[0][k] + v.corner[6][k]) / 2;
        len += f[k] * f[k];
    }
    len = std::sqrt(len);
    if (len > 0) {
        // Rounding can push the ratio just past 1, where asin would give NaN, hence the clamp.
        v.alpha = std::asin(std::max(-1.0, std::min(1.0, -f[2] / len))) * 180 / M_PI;
        // With x first, atan2 counts clockwise from the y axis: (0, 1) gives 0, (1, 0) gives 90,
        // and (-1, 0) gives -90, which is turned into 270.
        double h = std::atan2(f[0], f[1]) * 180 / M_PI;
        v.beta = h < 0 ? h + 360 : h;
    }
    // The view centre: where the view's axis meets the grid's lowest plane.
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = (v.corner[1][k] + v.corner[7][k]) / 2;
    if (len > 0 && f[2] < 0 && v.eyeValid) {
        // Example: an eye at height 1000, a lowest plane at 200 and f[2] = -400 give t = 2. A
        // level or upward view, or an eye below the plane, keeps the centre of the far plane.
        double t = (at.z + bottom - v.eye[2]) / f[2];
        if (t > 0)
            for (int k = 0; k < 3; ++k) c[k] = v.eye[k] + t * f[k];
    }
    double d = 0;
    for (int k = 0; k < 3; ++k) d += (c[k] - v.eye[k]) * (c[k] - v.eye[k]);
    v.centerToEye = std::sqrt(d);
    // The view's position is the point it looks at, the eye stands back from it.
    for (int k = 0; k < 3; ++k) v.position[k] = v.reference[k] = c[k];
    v.scale = 1;
    // Scene units per pixel at the view centre: the frustum's width there
    // over the viewport's width.
    double nearWidth = 0, nearDistance = 0;
    for (int k = 0; k < 3; ++k) {
        nearWidth += (v.corner[4][k] - v.corner[0][k]) * (v.corner[4][k] - v.corner[0][k]);
        double nc = (v.corner[0][k] + v.corner[6][k]) / 2 - v.eye[k];
        nearDistance += nc * nc;
    }
    nearWidth = std::sqrt(nearWidth);
    nearDistance = std::sqrt(nearDistance);
    // By similar triangles, a near plane 2 wide at distance 10 is 200 wide at distance 1000; over
    // 800 pixels that is 0.25 units per pixel. A parallel view is equally wide at any distance. An
    // empty viewport gives -1, which makes DrawLowRes skip its footprint drawing.
    double width = perspective && nearDistance > 0 ? nearWidth * v.centerToEye / nearDistance : nearWidth;
    v.pixelSize = vp[2] > 0 ? width / vp[2] : -1;
    return v;
}

// Turns cells per pixel into row and column steps for the near and far patches. With pix 5, cs 10,
// h 0, detail 0.5 and hint 1, step is 0.5, raised by the root to 0.707; nearStep is int(0.707 *
// 11) + 1 = 8. farStep first comes to 10 - 16 = -6, too small beside nearStep, and becomes
// int(5.25 * 8) = 42.
void Tarn::lowResSteps(double pix, float cs, double h, float detail, double hint, int& nearStep, int& farStep)
{
    double step = pix / cs;
    if (h > cs) step = step * h / cs;
    if (step < 1) step = std::sqrt(step);
    // A view that gives no usable size draws at full detail; no step
    // exceeds what an int holds.
    if (!(step >= 0)) step = 0;
    step = std::min(step, 1e6);
    nearStep = static_cast<int>(step * (detail * hint * 18 + 2)) + 1;
    farStep = static_cast<int>(detail * 16 + 2) - 2 * nearStep;
    if (farStep <= 2 * nearStep) farStep = static_cast<int>((detail * 6.5 + 2) * nearStep);
    if (nearStep < 1) nearStep = 1;
    if (farStep < 1) farStep = 1;
}

void Tarn::renderingBounds(float detail)
{
    // haveFootprint stays set after the first success; until then generateBoundingLines refuses to
    // give any lines.
    if (footprint.renderingBounds(view, footprintGrid(), detail, Scene3D::interactivityHint)) haveFootprint = true;
}

bool Tarn::generateBoundingLines(int f) { return haveFootprint && footprint.generateBoundingLines(f, footprintGrid()); }

void Tarn::renderWithinBounds(int f, int step, int rowFrom, int rowTo)
{
    footprint.renderWithinBounds(f, step, rowFrom, rowTo, view, footprintGrid(),
                                 [this](int r, int a, int b, int s) { DrawShadedStrip(r, a, b, s); });
}

void Tarn::DrawLowRes(float detail, const DrawContext& context)
{
    if (!hasGrid()) return;
    DrawStateScope state(context);
    // The colour, and the normal and texture coordinate the grid sends last.
    state.keepCurrent();
    if (rubberband && !picking) rubberband->DrawLowRes(detail, context);
    stripsDrawn = verticesSent = 0;
    glColor3f(1, 1, 1);
    state.shadeModel(GL_SMOOTH);
    // beginColours reads the exaggeration through this pointer. The context belongs to the caller,
    // so each way out of the pass has to clear it again.
    drawing = &context;
    Placement at = placement();
    view = viewOf(context, at, bbox.bottom);
    haveView = true;
    // Setting 1 always draws by zones. Setting 2 does so when a view looking down also takes in
    // the ground straight below the eye, or when a view looking up has its lower plane leaning the
    // other way; other views use the footprint's two patches.
    if (useHighResZone == 1 ||
        (useHighResZone == 2 && ((view.alpha >= 0 && view.underPlaneZ >= 0) || (view.alpha < 0 && view.underPlaneZ <= 0)))) {
        DrawUsingHighResZone(detail, context);
        drawing = nullptr;
        return;
    }
    footprint.nearPatchDrawn = false;
    double pix = view.pixelSize;
    if (pix < 0) {
        drawing = nullptr;
        return;
    }
    double h = (view.position[2] - at.scale * (bbox.top + at.z)) * view.scale;
    int nearStep, farStep;
    lowResSteps(pix, cellSize, h, detail, Scene3D::interactivityHint, nearStep, farStep);
    renderingBounds(detail);
    beginColours();
    if (generateBoundingLines(1)) renderWithinBounds(1, nearStep, 0, -1);
    // The far patch is worth drawing only if its rows span more than one and a half of its steps:
    // with farStep 42, more than 63 rows. The row limits are read after generateBoundingLines(2),
    // which && guarantees.
    if (generateBoundingLines(2) && footprint.getMinRow() < footprint.getMaxRow() - 1.5 * farStep)
        renderWithinBounds(2, farStep, 0, -1);
    endColours();
    drawing = nullptr;
}

// Draws about ten rows per call and returns nonzero once finished. An invisible Tarn or one
// without a grid is finished at once. Until ResetHighRes is called, later calls draw nothing more.
int Tarn::DrawHighRes(int pass, const DrawContext& context)
{
    if (!(visible && !highResDone && hasGrid())) {
        highResDone = 1;
        return highResDone;
    }
    DrawStateScope state(context);
    state.keepCurrent();
    state.shadeModel(GL_SMOOTH);
    drawing = &context;
    // In stereo both eyes must draw the same rows, so only the dominant eye's pass, or pass 2,
    // moves highResRow on.
    bool counts = pass == context.dominantEye() || pass == 2;
    if (useHighResZone == 1) {
        DrawEverything(pass, context);
    } else {
        view = viewOf(context, placement(), bbox.bottom);
        double beta = std::fabs(view.beta);
        renderingBounds(0);
        if (!generateBoundingLines(0)) {
            highResDone = 1;
            drawing = nullptr;
            return highResDone;
        }
        if (highResRow < 1) footprint.nearPatchDrawn = false;
        // Rows rise with y, so a heading within 90 degrees of the y axis goes through them upwards
        // and the others downwards; either way the rows nearer the viewer come first.
        bool ascending = beta <= 90 || beta >= 270;
        int start;
        if (ascending) {
            start = highResRow < 1 && footprint.getMinRow() > 0 ? footprint.getMinRow() : highResRow;
        } else {
            // highResRow below 1 marks the first pass. Going down from a top row of 95, the first
            // pass takes 85 to 95 and stores 85, the next starts at 75, and the work ends when the
            // start falls below 1.
            start = highResRow < 1 ? std::min(footprint.getMaxRow(), rows) : highResRow;
            start -= 10;
        }
        beginColours();
        renderWithinBounds(0, 1, start, start + 10);
        endColours();
        if (counts) {
            if (ascending) {
                highResRow = start + 10;
                if (highResRow >= rows) highResDone = 1;
            } else {
                highResRow = start;
                if (start < 1) highResDone = 1;
            }
        }
    }
    drawing = nullptr;
    return highResDone;
}

void Tarn::DrawEverything(int pass, const DrawContext& context)
{
    bool counts = pass == context.dominantEye() || pass == 2;
    int end = highResRow + 10;
    // A strip needs the row above it, so the last one starts at rows - 2. With 25 rows the passes
    // draw 0 to 9, 10 to 19 and 20 to 23. With 21 rows the second pass ends exactly at 20 without
    // being marked as done, and a third, empty one finishes.
    if (end > rows - 1) {
        end = rows - 1;
        if (counts) highResDone = 1;
    }
    beginColours();
    for (int r = highResRow; r < end; ++r) DrawShadedStrip(r, 0, cols, 1);
    endColours();
    if (counts) highResRow = end;
}

void Tarn::ResetHighRes()
{
    highResRow = 0;
    highResDone = 0;
}

// Splits the grid into a fine zone around the reference point and a coarse ring, and hands the
// strips to the callback without drawing itself. With 800 x 800 cells, detail 0.5, cells one pixel
// wide, zoneSize 200 and reference cell 400 both ways: f = 2, k = 2, half = 198, rem = 2, step =
// 2, coarse = 12, the centre becomes 402, and the zone runs from 206 to 602.
Tarn::Zone Tarn::zoneStrips(int rows, int cols, float cellSize, double pixelSize, float detail, int zoneSize,
                            double refX, double refY, const TarnFootprint::Strip& strip)
{
    Zone z;
    double q = cellSize / (pixelSize > 0 ? pixelSize : 1);
    if (!(q > 0) || !std::isfinite(q)) q = 1;
    double f = (cols + rows) * static_cast<double>(detail) / 800 + 1;
    if (!(f >= 1) || !std::isfinite(f)) f = 1;
    // No size of the zone exceeds what an int holds.
    const double most = 1e8;
    double k = std::min(f / q, most);
    // Dividing by f and multiplying by k, which contains f, nearly cancels out: more detail value
    // coarsens the step but hardly changes the zone's extent.
    int half = static_cast<int>(std::min(static_cast<double>(static_cast<int>(zoneSize / f)) * k, most));
    int rem = half % 6;
    half -= rem;
    while (half < 12) half += 6;
    int step = std::max(1, static_cast<int>(k));
    long long product = 6LL * step;
    int coarse = product > cols || product < 0 ? cols : static_cast<int>(product);
    // Keeps the remainders below defined for a grid without columns.
    if (coarse < 1) coarse = 1;
    // A reference point however far off the grid keeps the zone's sums
    // inside what an int holds.
    auto centre = [cellSize](double v) {
        return static_cast<int>(std::clamp(cellIndex(v / cellSize), -1000000000LL, 1000000000LL));
    };
    int cc = centre(refX);
    int cr = centre(refY);
    cc = cc - cc % coarse + coarse / 2;
    cr = cr - cr % coarse + coarse / 2;
    int c1 = std::clamp(cc - half + rem, 0, cols);
    int c2 = cc + half + rem;
    if (c2 > cols) c2 = cols - 1;
    c2 = std::max(c2, 0);
    int r1 = std::clamp(cr - half + rem, 0, rows);
    int r2 = cr + half + rem;
    if (r2 > rows) r2 = rows;
    r2 = std::max(r2, 0);
    z = Zone{half, step, coarse, c1, c2, r1, r2};
    // The zone, then the coarse ring below, above, right and left of it,
    // reaching every edge of the grid: the strips below the zone keep its
    // first row on their lattice, and the rows under their first strip get
    // a strip of their own; the last strip above reaches the last row.
    for (int r = r1; r < r2; r += step) strip(r, c1, c2 + 1, step);
    const int below = r1 % coarse;
    if (below > 0) strip(0, 0, cols, below);
    // In the example above, below is 206 % 12 = 2: one strip covers rows 0 to 2, and the coarse
    // ones start at 2, 14 and so on to 194, whose upper edge meets the zone at 206.
    for (int r = below; r < r1; r += coarse) strip(r, 0, cols, coarse);
    for (int r = r2; r < rows - 1; r += coarse) strip(r, 0, cols, coarse);
    for (int r = r1; r < r2; r += coarse) strip(r, c2, cols, coarse);
    for (int r = r1; r < r2; r += coarse) strip(r, 0, c1 + 1, coarse);
    return z;
}

// Relies on view having been filled by viewOf just before, as DrawLowRes does. The reference point
// is in scene coordinates, so the placement is taken off to get a position on the grid.
void Tarn::DrawUsingHighResZone(float detail, const DrawContext& context)
{
    drawing = &context;
    Placement at = placement();
    beginColours();
    zoneStrips(rows, cols, cellSize, view.pixelSize, detail, zoneSize, view.reference[0] - at.x,
               view.reference[1] - at.y, [this](int r, int a, int b, int st) { DrawShadedStrip(r, a, b, st); });
    endColours();
    drawing = nullptr;
}
