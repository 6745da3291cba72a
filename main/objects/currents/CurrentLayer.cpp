// The layer's grids, its element, its queries and its Tcl words.
#include "objects/currents/CurrentLayer.h"

#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "objects/currents/Current.h"
#include "objects/currents/CurrentArrowImage.h"
#include "objects/currents/Floater.h"
#include "objects/currents/XmlNumber.h"
#include "objects/netcdf/NetCDFSceneData.h"
#include "utilities/AttributeTable.h"
#include "utilities/CommandTable.h"
#include "utilities/Report.h"
#include "utilities/SmartValue.h"

#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Var.h"

#include <cmath>
#include <cstdio>

namespace {

// The position of "floaterTailLength" in CurrentLayerAttributeNames, counted from 0. Moving a name
// in that list means changing this number too, as getAttribute() and setAttribute() recognise the
// attribute by it alone.
constexpr int floaterTailLengthAttribute = 9;

// The four placement words: they arm a placement and answer nothing.
int armOne(CurrentLayer& layer, int keep, int group);

// The four words differ only in the two numbers handed on to arm(): the first is 0 for a single
// floater and 1 for the others, and the second is -1, 0 or 1 for no group, a group or a grid.
int addFloater(CurrentLayer& layer, const CommandWords&) { return armOne(layer, 0, -1); }
int addManyFloaters(CurrentLayer& layer, const CommandWords&) { return armOne(layer, 1, -1); }
int addGroupOfFloaters(CurrentLayer& layer, const CommandWords&) { return armOne(layer, 1, 0); }
int addGridOfFloaters(CurrentLayer& layer, const CommandWords&) { return armOne(layer, 1, 1); }

// Built on the first call and kept, so it is ready even when another static initialiser asks for
// it. perform() and list() share it, so a word added here is both run and listed.
const CommandTable<CurrentLayer>& layerWords()
{
    static const CommandTable<CurrentLayer> words{
        {"addFloater", 0, -1, "usage: addFloater", addFloater},
        {"addManyFloaters", 0, -1, "usage: addManyFloaters", addManyFloaters},
        {"addGroupOfFloaters", 0, -1, "usage: addGroupOfFloaters", addGroupOfFloaters},
        {"addGridOfFloaters", 0, -1, "usage: addGridOfFloaters", addGridOfFloaters},
    };
    return words;
}

// Exists for the call that initialises it, which enrols the words while the program's statics are
// set up; no code reads the value.
[[maybe_unused]] const bool layerWordsListed = enrolWords("CurrentLayer", &layerWords);

void readColor(const kyrx::xml::Base<rapidxml::xml_attribute<char>>& a, std::array<float, 3>& colour)
{
    // Starts from the present colour, so a component that GetValue leaves unwritten keeps its
    // value.
    float rgb[3] = {colour[0], colour[1], colour[2]};
    a.GetValue(rgb, 3);
    colour = {rgb[0], rgb[1], rgb[2]};
}

} // namespace

const char* const CurrentLayer::generatedLabel = "CurrentLayerGenerated";

const char* const CurrentLayer::contextMenu =
    "{{Attributes} {attribute panel show} {} {} {Hide} hide {show} show {Wireframe} {wireframe 1} "
    "{Solid} {wireframe 0} {Allow Edit} {edit 1} {DisallowEdit} {edit 0} {Goto} goto {hud on} "
    "{hud 1} {hud off} {hud 0} {Add Floater} addFloater {Add Many Floaters} addManyFloaters "
    "{Add Group of Floaters} addGroupOfFloaters {Add Grid of Floaters} addGridOfFloaters }";

// The order is the attribute numbering. The constructor sets attributeCount to the length of this
// list, 10, so the two must change together.
const char* const CurrentLayer::CurrentLayerAttributeNames[] = {
    "wireframe", "visible", "clutMode", "useTextures", "isEditable", "respondToPress",
    "respondToPress2", "degradation", "hud", "floaterTailLength"};

CurrentLayer::CurrentLayer(Current* owner)
    : ObjectCollection(1, 513), Interactor(1), model(owner), sigma(0), index(0), scale(1), headColor{1, 1, 1},
      tailColor{1, 1, 1}, lineWidth(2.0f), spacing(1.0f), displayType(Arrows), layerTime(0), timeStep(0), stride(5),
      keepPlacing(0), floaterTailLength(120), gridMode(0), pendingFloater(nullptr), pendingGroup(nullptr), cursorX(0),
      cursorY(0), cursorKnown(false)
{
    for (auto& c : colorRamp) c = {1, 1, 1};
    timeIndex = 0;
    attributeCount = 10;
    attributeNames = CurrentLayerAttributeNames;
    // Registers the bare pointer, which the destructor has to take back with the same second
    // argument. Without a mediator both steps are skipped.
    if (globalInputMediator) globalInputMediator->PushInteractor(this, -1);
}

CurrentLayer::~CurrentLayer()
{
    dropPending();
    generatedTexture.reset();
    if (globalInputMediator) globalInputMediator->RemoveInteractor(this, -1);
}

// A layer made this way has no model, so read() refuses it and getZ() answers 0; a usable layer is
// constructed with its Current.
Object* CurrentLayer::instantiate() { return new CurrentLayer(nullptr); }

void CurrentLayer::registerType()
{
    ObjectType<CurrentLayer>::registerAs("CurrentLayer", "currentlayer", contextMenu, instantiate);
}

ObjectRegistrationEntry* CurrentLayer::getRegistrationEntry() { return ObjectType<CurrentLayer>::entry(); }

int CurrentLayer::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The layer's own words come first; when run() does not take the word, the collection gets the
    // whole command unchanged.
    if (argc >= 1 && layerWords().run(*this, argc, argv, 0, interp, code)) return code;
    return ObjectCollection::perform(argc, argv, interp);
}

int CurrentLayer::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, layerWords().list().c_str(), static_cast<char*>(nullptr));
    return Object::list(interp);
}

int CurrentLayer::getAttribute(SmartValue& value, int i)
{
    if (i != floaterTailLengthAttribute) return Object::getAttribute(value, i);
    value.set(floaterTailLength);
    return 0;
}

int CurrentLayer::setAttribute(SmartValue& value, int i)
{
    if (i != floaterTailLengthAttribute) return Object::setAttribute(value, i);
    // Tested before anything changes, so a value that is no number answers 1 and leaves the tail
    // length as it was.
    if (!value.readsAsNumber(true)) return 1;
    floaterTailLength = value.asInteger();
    setChildrenFloaterTailLength();
    Current::redrawAll();
    return 0;
}

void CurrentLayer::setChildrenFloaterTailLength()
{
    // The collection may hold children of other types; the cast passes over them.
    for (Node* node = head; node; node = node->next)
        if (auto* floater = dynamic_cast<Floater*>(node->child)) floater->setTailLength(floaterTailLength);
}

// ---------------------------------------------------------------- loading

int CurrentLayer::Load() { return NetCDFSceneData::refuseLoad(*this, "holds no velocities"); }

std::string CurrentLayer::SaveXMLrefusal() const { return NetCDFSceneData::saveRefusal(); }

// The layer must have been created with new, and the caller must not touch its pointer after a
// null answer or an exception.
Object* CurrentLayer::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    // A layer refused leaves nothing behind: it destroys itself, so that
    // its address, its name and its place among the interactors go with it.
    bool loaded = false;
    try {
        loaded = read(node, dir, file);
    } catch (...) {
        delete this;
        throw;
    }
    if (!loaded) {
        delete this;
        return nullptr;
    }
    return this;
}

bool CurrentLayer::read(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    // Set before the attributes are read, so an element without "index" counts as a layer without
    // a sigma level.
    index = -1;
    Object::LoadXML(node, dir, file);
    if (!model) {
        reportError("CurrentLayer: a layer is read only as part of a current model");
        return false;
    }
    // The model's scale is only the default; a "scale" attribute read below replaces it.
    scale = model->getScale();
    using A = const kyrx::xml::Base<rapidxml::xml_attribute<char>>&;
    // Shared by all layers: the entries capture nothing and receive the layer to fill as an
    // argument.
    static const AttributeTable<CurrentLayer, kyrx::xml::Base<rapidxml::xml_attribute<char>>> attributes{
        {"scale", [](CurrentLayer& l, A a) { readXmlNumber(a, l.scale, "CurrentLayer"); }},
        {"index", [](CurrentLayer& l, A a) { readXmlNumber(a, l.index, "CurrentLayer"); }},
        {"headColor", [](CurrentLayer& l, A a) { readColor(a, l.headColor); }},
        {"tailColor", [](CurrentLayer& l, A a) { readColor(a, l.tailColor); }},
        {"spacing", [](CurrentLayer& l, A a) { readXmlNumber(a, l.spacing, "CurrentLayer"); }},
        {"displayType",
         [](CurrentLayer& l, A a) {
             // Any other word leaves the display type as it was, which is Arrows for a new layer.
             if (a.Value() == "streaks")
                 l.displayType = Streaks;
             else if (a.Value() == "tex_arrows")
                 l.displayType = ArrowImage;
         }},
        {"lineWidth", [](CurrentLayer& l, A a) { readXmlNumber(a, l.lineWidth, "CurrentLayer"); }},
    };
    for (auto a = node.GetFirstAttribute(); a; ++a) attributes.read(*this, a.Name(), a);
    // Every negative index is brought to -1 and selects the grids without a sigma dimension.
    if (index < 0) {
        index = -1;
        SetLabel("Layer");
    } else {
        if (index >= model->getNumSigma()) {
            ReportLine(Severity::Error) << "CurrentLayer: index " << index << " is not below the model's "
                                        << model->getNumSigma() << " sigma levels";
            return false;
        }
        sigma = model->getSigma(index);
        // The level exists but has no number, and every height worked out from it would be NaN.
        if (std::isnan(sigma)) {
            ReportLine(Severity::Error) << "CurrentLayer: sigma level " << index << " of the model has no value";
            return false;
        }
        char label[64];
        // Six decimals are printed, so a sigma of 0.5 gives the label "Sigma_0.500000".
        std::snprintf(label, sizeof label, "Sigma_%f", sigma);
        SetLabel(label);
    }
    // Blends from the tail colour at entry 0 to the head colour at entry 7; entry 3 takes 3/7 of
    // the head and 4/7 of the tail. It has to follow the attribute loop, which may change both
    // colours.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            colorRamp[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] =
                headColor[static_cast<std::size_t>(k)] * (i / 7.0f) + tailColor[static_cast<std::size_t>(k)] * (1 - i / 7.0f);
    return loadFromNetCDF(file) == 0;
}

// Fills the field first, because the extent and the prepared displays depend on it. Failures leave
// as exceptions, so the only answer is 0, which read() takes as success.
int CurrentLayer::loadFromNetCDF(const kyrx::netcdf::File& file)
{
    field.read(file, index);
    // All three global attributes are required, even when "u" carries its own: globalNumber()
    // throws for a missing one.
    double origin[3] = {CurrentField::globalNumber(file, "localx"), CurrentField::globalNumber(file, "localy"),
                        CurrentField::globalNumber(file, "localz")};
    kyrx::netcdf::Var u = file.GetVar("u");
    for (int i = 0; i < u.NumAtts(); ++i) {
        kyrx::netcdf::Att a = u.GetAtt(i);
        const std::string name = a.Name();
        static const char* const names[] = {"localx", "localy", "localz"};
        // Each axis is replaced on its own, so a "u" with only "localz" keeps the global x and y.
        for (int k = 0; k < 3; ++k)
            if (name == names[k])
                origin[k] = CurrentField::attributeNumber(a, "the attribute \"" + name + "\" of \"u\"");
        SetPosition(origin);
    }
    // The extent is measured from the grid's own corner: 20 rows of cell size 50 put north at
    // 1000. An empty field leaves the box untouched.
    if (!field.empty()) {
        bbox.north = field.getCellSize() * field.getNumRows();
        bbox.south = 0;
        bbox.east = field.getCellSize() * field.getNumCols();
        bbox.west = 0;
        bbox.start = field.firstTime();
        bbox.end = field.lastTime();
    }
    if (getParent()) getParent()->setBBoxStale();
    // Done last, when the grids and colours are in place.
    if (displayType == Streaks) prepareStreaks();
    if (displayType == ArrowImage) prepareArrowImage();
    return 0;
}

// ---------------------------------------------------------------- queries

bool CurrentLayer::getInterpolatedCurrent(double x, double y, double time, double& u, double& v)
{
    // The field knows only coordinates relative to its origin, so the layer's position is taken
    // off first.
    return field.velocityAt(x - GetPosition(0), y - GetPosition(1), time, u, v);
}

bool CurrentLayer::getInterpolatedCurrent(float x, float y, double time, float& u, float& v)
{
    double du = 0, dv = 0;
    const bool inside = getInterpolatedCurrent(static_cast<double>(x), static_cast<double>(y), time, du, dv);
    // Written whether or not the point is inside; outside, both are 0.
    u = static_cast<float>(du);
    v = static_cast<float>(dv);
    return inside;
}

float CurrentLayer::getZ(int row, int col, int step)
{
    if (!model) return 0;
    const double size = field.getCellSize();
    // A layer without a sigma level lies on the free surface, looked up at the scene position of
    // the cell's corner.
    if (index < 0) return model->getVSurfaceHeight(GetPosition(0) + col * size, GetPosition(1) + row * size);
    const float depth = model->getDepth(row, col), tide = model->getTide(row, col, step);
    // Sigma 0 gives the tide height and sigma 1 the bottom. With a tide of 2, a bottom of -98 and
    // sigma 0.25 the height is 2 + 0.25 x (-100) = -23. Row and column are not checked here.
    return tide + sigma * (depth - tide);
}

// Takes y before x, matching the row and column order of the other overload. Pass world as true
// for scene coordinates; otherwise they count from the grid's origin. A point off the grid answers
// 0, which cannot be told from a real height of 0.
float CurrentLayer::getZ(float y, float x, int step, bool world)
{
    double ly = y, lx = x;
    if (world) {
        ly -= GetPosition(1);
        lx -= GetPosition(0);
    }
    // With a cell size of 50, an x of 120 gives 2.4 and so column 2; the height is that of the
    // cell's corner, not blended with its neighbours.
    const double gy = ly / field.getCellSize(), gx = lx / field.getCellSize();
    // Truncated toward zero: a point up to one cell before the grid lies
    // on its first row or column.
    if (!(gy > -1) || !(gx > -1) || gy >= field.getNumRows() || gx >= field.getNumCols()) return 0;
    return getZ(static_cast<int>(gy), static_cast<int>(gx), step);
}

// ---------------------------------------------------------------- idle

void CurrentLayer::Idle(double time)
{
    // The step and the time are stored before the children idle, so a child that asks the layer
    // meanwhile finds the new time.
    timeIndex = getTimestep(time);
    layerTime = time;
    ObjectCollection::Idle(time);
    // Follows the update of the step and time, so the picture is refreshed for the present moment
    // rather than the previous one.
    if (displayType == ArrowImage) refreshArrowImage();
    Current::redrawAll();
}

int CurrentLayer::DrawHighRes(int pass, const DrawContext& context)
{
    // Both calls are made before their answers are combined; joining them directly with && would
    // skip the children whenever the layer's own drawing answers 0.
    const int own = Object::DrawHighRes(pass, context);
    const int children = ObjectCollection::DrawHighRes(pass, context);
    return own && children ? 1 : 0;
}

// ---------------------------------------------------------------- floaters (Tcl)

namespace {

// Declared near the top because the word functions there call it. It reports success whatever
// arm() does, and sets no result text.
int armOne(CurrentLayer& layer, int keep, int group)
{
    layer.arm(keep, group);
    return TCL_OK;
}

} // namespace
