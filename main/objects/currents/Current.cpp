/*
 * Holds a current model read from a netCDF file: its times, sigma levels, tides and surface, with
 * the velocity layers as children of the collection. LoadXML drives the reading: readModel fills
 * the model's own data first, then each Layer node becomes a child, and an exception on the way
 * ends in the deletion of the whole object. Idle turns the scene's time into the time step and
 * finds the free-surface object by name. The setters reached from the Tcl words ask for a redraw
 * through the global mediator.
 */
#include "objects/currents/Current.h"

#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "objects/currents/CurrentLayer.h"
#include "objects/currents/XmlNumber.h"
#include "objects/netcdf/NetCDFSceneData.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TimeVaryingObject.h"
#include "utilities/CommandTable.h"
#include "utilities/Report.h"

#include "kyrx/Exception.h"
#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Dim.h"
#include "kyrx/netcdf/GridSizeLimit.h"
#include "kyrx/netcdf/Packing.h"
#include "kyrx/netcdf/Var.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace {

// The answer is read back from the model after the setting, so a refused density shows as the old
// one: currentDensity 0 on a new model answers 1.500000.
int densityWord(Current& model, const CommandWords& words)
{
    if (words.count() >= 1) model.setCurrentDensity(static_cast<float>(words.real(1)));
    char text[64];
    std::snprintf(text, sizeof text, "%f", model.getCurrentDensity());
    return words.answer(text);
}

int showLabelsWord(Current& model, const CommandWords& words)
{
    if (words.count() >= 1) model.setShowLabels(static_cast<unsigned char>(words.integer(1) & 0xff));
    return answerInt(words, "%i", model.getShowLabels());
}

int lengthTypeWord(Current& model, const CommandWords& words)
{
    if (words.count() >= 1) model.setCurrentLengthType(words.integer(1));
    return answerInt(words, "%i", model.getCurrentLengthType());
}

const CommandTable<Current>& currentWords()
{
    static const CommandTable<Current> words{
        {"currentDensity", 0, -1, "usage: currentDensity [<density>]", densityWord},
        {"lengthType", 0, -1, "usage: lengthType [<type>]", lengthTypeWord},
        {"showLabels", 0, -1, "usage: showLabels [<flag>]", showLabelsWord},
    };
    return words;
}

// The constant is there for its initialisation, which enrols the words while the program starts.
// It hands over the function rather than the table, whose static is built at the first call, so
// the order in which files are initialised does not matter.
[[maybe_unused]] const bool currentWordsListed = enrolWords("Current", &currentWords);

} // namespace

void Current::redrawAll()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

Current::Current()
    : ObjectCollection(1, 513), scale(1.0f), numTimes(0), numSigma(0), showLabels(1), cellSize(1), numRows(0),
      numCols(0), vsurfaceObject(nullptr), currentDensity(1.5f), currentLengthType(1)
{
    timeIndex = 0;
}

Current::~Current() = default;

void Current::registerType() { ObjectType<Current>::registerAs("Current", "current", defaultContextMenu); }

ObjectRegistrationEntry* Current::getRegistrationEntry() { return ObjectType<Current>::entry(); }

int Current::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (argc >= 1 && currentWords().run(*this, argc, argv, 0, interp, code)) return code;
    return ObjectCollection::perform(argc, argv, interp);
}

int Current::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, currentWords().list().c_str(), static_cast<char*>(nullptr));
    return Object::list(interp);
}

void Current::setCurrentDensity(float density)
{
    // Written as a negation so that NaN is refused too: it fails the comparison, whereas density <
    // 0.00001f would let it in. Zero, negative and tiny values are dropped without a message.
    if (!(density >= 0.00001f)) return;
    currentDensity = density;
    redrawAll();
}

void Current::setCurrentLengthType(int type)
{
    if (type == currentLengthType) return;
    currentLengthType = type;
    redrawAll();
}

float Current::getSigma(int i) const
{
    return i >= 0 && i < static_cast<int>(sigma.size()) ? sigma[static_cast<std::size_t>(i)] : 0.0f;
}

// Outside the grid, or without a surface, the answer is the model's own z, which a caller cannot
// tell from a cell whose value is 0.
float Current::getDepth(int row, int col) const
{
    const float z = static_cast<float>(const_cast<Current*>(this)->GetPosition(2));
    if (surface.empty() || row < 0 || col < 0 || row >= numRows || col >= numCols) return z;
    return z + surface[cell(row, col)];
}

float Current::getTide(int row, int col, int step) const
{
    const float z = static_cast<float>(const_cast<Current*>(this)->GetPosition(2));
    if (tides.empty() || row < 0 || col < 0 || row >= numRows || col >= numCols || step < 0 || step >= numTimes) return z;
    // Steps are stored one whole grid after another: with 10 rows and 20 columns, step 2 starts at
    // 400. The cast on step makes the product run in size_t, where int could overflow.
    return z + tides[static_cast<std::size_t>(step) * static_cast<std::size_t>(numRows) * numCols + cell(row, col)];
}

float Current::getVSurfaceHeight(double x, double y) const
{
    // The surface may be a series, of which the current member is taken, or a single grid. A null
    // pointer or another kind of object falls through the casts and answers 0.
    auto* series = dynamic_cast<TimeVaryingObject*>(vsurfaceObject);
    Tarn* grid = series ? dynamic_cast<Tarn*>(series->GetCurrent()) : dynamic_cast<Tarn*>(vsurfaceObject);
    return grid ? static_cast<float>(grid->GetValue(x, y)) : 0.0f;
}

void Current::readModel(XmlNode node, const kyrx::netcdf::File& file)
{
    if (auto a = node.GetFirstAttribute("scale")) readXmlNumber(a, scale, "Current");
    SetLabel("Current");
    numTimes = static_cast<int>(CurrentField::dimensionLength(file, "time"));
    numSigma = node.GetFirstAttribute("hassigma").AsksFor() ? static_cast<int>(CurrentField::dimensionLength(file, "sigma")) : 0;
    times = CurrentField::readTimes(file);
    // Idle takes the last step not later than the time, and the bounding box takes its start and
    // end from the two ends of the list; both need ascending times. Equal neighbours pass.
    if (!std::is_sorted(times.begin(), times.end()))
        throw kyrx::Exception("the model times do not ascend");
    if (numSigma > 0) {
        kyrx::netcdf::Var sigmaVar = CurrentField::shapedVariable(file, "sigma", {numSigma});
        sigma.assign(static_cast<std::size_t>(numSigma), 0.0f);
        sigmaVar.SetCur(0L);
        sigmaVar.Get(sigma.data(), numSigma);
        // A level whose value is marked missing keeps NaN: no layer loads
        // at it.
        const kyrx::netcdf::Packing packing(sigmaVar);
        for (float& level : sigma) level = packing.Unpack(level);
    }
    const bool withTides = node.GetFirstAttribute("hastides").AsksFor();
    // One at a time, so that a failure names the first attribute missing.
    const double x = CurrentField::globalNumber(file, "localx");
    const double y = CurrentField::globalNumber(file, "localy");
    const double z = CurrentField::globalNumber(file, "localz");
    SetPosition(x, y, z);
    cellSize = static_cast<float>(CurrentField::globalNumber(file, "cellsize"));
    const long cols = CurrentField::dimensionLength(file, "col"), rows = CurrentField::dimensionLength(file, "row");
    // The tides of every step and the surface are kept whole; a netCDF-4
    // file stores nothing for values never written, so a small file can
    // declare more than any memory holds.
    const auto surfaceName = node.GetFirstAttribute("surface");
    const double planes = (withTides ? static_cast<double>(numTimes) : 0.0) + (surfaceName ? 1.0 : 0.0);
    // The size is worked out in double, where it cannot wrap: 24 tide steps and a surface make 25
    // planes, which at 1000 x 1000 cells and 4 bytes a float is 100,000,000 bytes. The int limits
    // are checked because both lengths are cast to int below.
    if (rows > std::numeric_limits<int>::max() || cols > std::numeric_limits<int>::max() ||
        !kyrx::netcdf::GridSizeLimit::Allows(planes * sizeof(float) * static_cast<double>(rows) * static_cast<double>(cols)))
        throw kyrx::Exception("the model's tides and surface of " + std::to_string(cols) + " x " + std::to_string(rows) +
                              " cells do not fit in memory");
    share = kyrx::Budget::Take(static_cast<std::uint64_t>(planes * sizeof(float) * static_cast<double>(rows) *
                                                          static_cast<double>(cols)),
                               "the current model's tides and surface of " + std::to_string(cols) + " x " +
                                   std::to_string(rows) + " cells");
    numCols = static_cast<int>(cols);
    numRows = static_cast<int>(rows);
    const std::size_t plane = static_cast<std::size_t>(numRows) * static_cast<std::size_t>(numCols);
    if (withTides) {
        kyrx::netcdf::Var tideVar = CurrentField::shapedVariable(file, "tides", {numTimes, numRows, numCols});
        tides.assign(plane * static_cast<std::size_t>(numTimes), 0.0f);
        // An empty grid or no time step gives an empty vector, and nothing is read into it.
        if (!tides.empty()) {
            tideVar.SetCur(0, 0, 0);
            tideVar.Get(tides.data(), numTimes, numRows, numCols);
            CurrentField::unpack(tideVar, tides);
        }
    }
    if (surfaceName) {
        kyrx::netcdf::Var bottom = CurrentField::shapedVariable(file, surfaceName.Value(), {numRows, numCols});
        surface.assign(plane, 0.0f);
        if (!surface.empty()) {
            bottom.SetCur(0, 0);
            bottom.Get(surface.data(), numRows, numCols);
            CurrentField::unpack(bottom, surface);
        }
    }
    if (auto a = node.GetFirstAttribute("vsurface")) vsurfaceName = a.Value();
    // front() and back() need at least one time, so a model without steps leaves its box alone.
    // The box starts at 0, not at localx and localy, and ends at the cell size times the rows and
    // columns.
    if (numTimes > 0) {
        bbox.north = cellSize * numRows;
        bbox.south = 0;
        bbox.east = cellSize * numCols;
        bbox.west = 0;
        bbox.start = times.front();
        bbox.end = times.back();
    }
    if (getParent()) getParent()->setBBoxStale();
}

int Current::Load() { return NetCDFSceneData::refuseLoad(*this, "holds no current model"); }

std::string Current::SaveXMLrefusal() const { return NetCDFSceneData::saveRefusal(); }

Object* Current::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    try {
        if (!file) throw kyrx::Exception("a current model needs the netCDF file of its scene");
        readModel(node, file);
        std::size_t values = 0, notNumbers = 0;
        for (XmlNode child = node.GetFirstNode("Layer"); child; child.Next("Layer")) {
            // The pointer owns the layer until release() hands it to the collection, so a layer
            // that cannot be read, or that throws, is freed. A skipped one adds nothing to the
            // counts.
            std::unique_ptr<CurrentLayer> layer(new CurrentLayer(this));
            if (!layer->read(child, dir, file)) continue;
            values += layer->getField().valueCount();
            notNumbers += layer->getField().notNumberCount();
            AddObject(layer.release(), 1);
        }
        // Velocities that are no numbers show as cells without data; one
        // message for the whole file.
        if (notNumbers > 0)
            ReportLine(Severity::Warning) << "Current: " << notNumbers << " of the " << values << " velocity values of "
                                          << file.Path().filename().string()
                                          << " are not numbers: they count as cells without data";
    } catch (const std::exception& e) {
        ReportLine(Severity::Error) << "Current: " << e.what();
        // The object deletes itself, so it must have been made with new, and a null answer means
        // that the caller's pointer is dead. Nothing after this line may touch a member.
        delete this;
        return nullptr;
    }
    return this;
}

void Current::Idle(double time)
{
    const int previous = timeIndex;
    // Starting from 0 on each call lets the time run backwards as well. With times 0, 10 and 20, a
    // time of 15 gives 1, 25 gives 2 and -5 stays at 0.
    timeIndex = 0;
    for (int i = 0; i < numTimes; ++i)
        if (time >= times[static_cast<std::size_t>(i)]) timeIndex = i;
    // The free-surface object is looked up by its label at every idle, so
    // that one taken out of the scene is never read again.
    if (!vsurfaceName.empty() && Scene3D::mainScene) vsurfaceObject = Scene3D::mainScene->GetObjectPtr(vsurfaceName);
    // The children idle after the time step and the surface pointer are set, so they find both up
    // to date.
    ObjectCollection::Idle(time);
    if (timeIndex != previous) redrawAll();
}
