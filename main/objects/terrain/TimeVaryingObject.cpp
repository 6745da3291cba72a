#include "objects/terrain/TimeVaryingObject.h"

#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "utilities/Report.h"

#include "kyrx/Budget.h"
#include "kyrx/FromText.h"
#include "kyrx/netcdf/Dim.h"
#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/GridSizeLimit.h"
#include "kyrx/netcdf/Packing.h"
#include "kyrx/netcdf/TimeUnits.h"
#include "kyrx/netcdf/Var.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double noHeight = -10000000.0;

// What a step made from a netCDF file takes at the least: the bytes of its
// grid per cell (a height and a normal), and those of the object itself.
const double stepBytesPerCell = 10;
const double stepBytes = 4096;

} // namespace

TimeVaryingObject::TimeVaryingObject()
    : ObjectCollection(1, 0x201), childType("Tarn"), tide(false), current(nullptr), indexStart(0),
      indexStep(0), lastTime(0)
{
    transparencyLevel = 0;
}

TimeVaryingObject::~TimeVaryingObject()
{
    if (Scene3D::mainScene) Scene3D::mainScene->forgetTide(this);
}

void TimeVaryingObject::registerType()
{
    if (!ObjectType<TimeVaryingObject>::registerAs("TimeVaryingObject", "", defaultContextMenu)) return;
    Object::registerAlias("TVTarn", "TimeVaryingObject", "");
    Object::registerAlias("Tide", "TimeVaryingObject", "");
}

ObjectRegistrationEntry* TimeVaryingObject::getRegistrationEntry() { return ObjectType<TimeVaryingObject>::entry(); }

void TimeVaryingObject::initializeAs(const std::string& name)
{
    if (name != "Tide") return;
    tide = true;
    if (Scene3D::mainScene) Scene3D::mainScene->SetTide(this);
    SetInvisible(-1);
}

// ---------------------------------------------------------------- loading

void TimeVaryingObject::addStep(Object* child, double time)
{
    BBox box = *child->GetBoundingBoxPtr();
    box.start = box.end = time;
    child->MergeBBox(box);
    AddObject(child, 1);
    order.push_back(child);
    if (!current) current = child;
}

std::string TimeVaryingObject::SaveXMLrefusal() const { return GetFilename().empty() ? "its time steps are read from the elements after its own or from the netCDF file of its scene" : ""; }

Object* TimeVaryingObject::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    Object* answer = file ? loadFromNetCDF(node, dir, file) : loadTimesteps(node, dir);
    // Steps past the load's budget fail the whole series (the refusal has
    // been said once), and what its steps took is given back.
    if (!kyrx::Budget::Refused().empty()) answer = nullptr;
    if (!answer) delete this;
    return answer;
}

Object* TimeVaryingObject::loadTimesteps(XmlNode node, const boost::filesystem::path& dir)
{
    double time = 0;
    for (XmlNode step = node; step && kyrx::Budget::Refused().empty(); ++step) {
        if (step.GetPtr()->type() != rapidxml::node_element) continue;
        if (step.GetPtr() != node.GetPtr() && std::string(step.Name()) != "Timestep") continue;
        if (auto a = step.GetFirstAttribute("time")) {
            try {
                time = kyrx::FromText<double>(a.Value());
            } catch (const std::exception&) {
                reportError(std::string("Timestep time \"") + a.Value() + "\" is not a number; the time before it is kept");
            }
        }
        auto name = step.GetFirstAttribute("filename");
        if (!name) continue;
        boost::filesystem::path path = SceneFile::Resolve(dir, name.Value());
        std::string extension = path.extension().string();
        if (extension.size() < 2) continue;
        Object* child = Object::createFromExtension(extension);
        if (!child) continue;
        child->ignore(1);
        child->ignore(0x200);
        if (child->SetFilename(path) != 0) {
            delete child;
            continue;
        }
        if (tide) child->disableProgress();
        if (child->Load() != 0) {
            delete child;
            continue;
        }
        addStep(child, time);
    }
    sortAndIndex();
    return this;
}

Object* TimeVaryingObject::loadFromNetCDF(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    std::vector<double> times;
    try {
        kyrx::netcdf::Dim dim = file.GetDim("time");
        kyrx::netcdf::Var var = file.GetVar("time");
        if (!dim || !var || var.NumDims() != 1 || var.GetDim(0).Size() != dim.Size()) {
            reportError("Time-varying object: the netCDF file has no variable \"time\" along a dimension \"time\"");
            return nullptr;
        }
        // Every step becomes a grid of the file's rows and columns, all kept
        // in memory; a netCDF-4 file stores nothing for steps never written,
        // so a small file can declare more of them than any memory holds.
        // Together they stay within the share that grids may take.
        const kyrx::netcdf::Dim rows = file.GetDim("row"), cols = file.GetDim("col");
        const double cells = rows && cols ? static_cast<double>(rows.Size()) * static_cast<double>(cols.Size()) : 1;
        const double perStep = cells * stepBytesPerCell + stepBytes;
        if (!kyrx::netcdf::GridSizeLimit::Allows(static_cast<double>(dim.Size()) * perStep)) {
            ReportLine(Severity::Error) << "Time-varying object: " << dim.Size() << " time steps of "
                                        << (cols ? cols.Size() : 1) << " x " << (rows ? rows.Size() : 1)
                                        << " cells do not fit in memory";
            return nullptr;
        }
        times.resize(static_cast<std::size_t>(dim.Size()));
        if (!times.empty()) var.Get(times);
        // Times packed as netCDF writers pack them unpack; a fill leaves
        // its step without a time (NaN).
        kyrx::netcdf::TimeUnits::Convert(var, times);
    } catch (const kyrx::Exception& e) {
        reportError(std::string("Time-varying object: the times cannot be read: ") + e.what());
        return nullptr;
    }
    auto variable = node.GetFirstAttribute("ncvar");
    if (!variable) return nullptr;
    SetLabel(variable.Value());
    if (auto type = node.GetFirstAttribute("type")) {
        ObjectRegistrationEntry* entry = Object::getRegistryEntry(type.Value());
        if (!entry) return nullptr;
        childType = entry->className;
        // The element's type is this object's own (TVTarn, Tide, or the
        // class itself): its steps are then grids, as by default. A step
        // made as a time-varying object would read this element again
        // without end.
        const std::string& made = entry->aliasTarget.empty() ? entry->className : entry->aliasTarget;
        if (made == ObjectType<TimeVaryingObject>::entry()->className) childType = "Tarn";
    }
    for (std::size_t i = 0; i < times.size() && kyrx::Budget::Refused().empty(); ++i) {
        if (std::isnan(times[i])) {
            ReportLine(Severity::Error) << "Time-varying object " << GetLabel() << ": time step " << i
                                        << " has no time and is left out";
            continue;
        }
        Object* child = Object::createFromClassname(childType == "Tide" ? "Tarn" : childType);
        if (!child) break;
        child->setTimeIndex(static_cast<int>(i));
        child = child->LoadXML(node, dir, file);
        if (!child) continue;
        if (tide) {
            child->ignore(1);
            child->ignore(0x200);
        }
        addStep(child, times[i]);
    }
    return this;
}

void TimeVaryingObject::sortAndIndex()
{
    slots.clear();
    if (!head) return;
    // The list is re-linked in the order of the children's start times.
    std::vector<Node*> nodes;
    for (Node* n = head; n; n = n->next) nodes.push_back(n);
    std::stable_sort(nodes.begin(), nodes.end(), [](Node* a, Node* b) {
        return a->child->GetBoundingBoxPtr()->start < b->child->GetBoundingBoxPtr()->start;
    });
    head = nodes.front();
    tail = nodes.back();
    order.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->previous = i ? nodes[i - 1] : nullptr;
        nodes[i]->next = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
        order.push_back(nodes[i]->child);
    }
    relisted();
    const int n = static_cast<int>(order.size());
    indexStart = order.front()->GetBoundingBoxPtr()->start;
    indexStep = (order.back()->GetBoundingBoxPtr()->start - indexStart) / n;
    slots.assign(n, 0);
    int recorded = 0, cursor = 1;
    for (int i = 1; i < n; ++i) {
        if (cursor < n && order[cursor]->GetBoundingBoxPtr()->start <= indexStart + indexStep * i) recorded = cursor++;
        slots[i] = recorded;
    }
}

void TimeVaryingObject::childLeft(Object* child)
{
    auto at = std::find(order.begin(), order.end(), child);
    if (at == order.end()) return;
    bool indexed = !slots.empty();
    order.erase(at);
    if (current == child) current = order.empty() ? nullptr : order.front();
    if (indexed) sortAndIndex();
}

// ---------------------------------------------------------------- time

double TimeVaryingObject::timeDistance(Object* child, double t)
{
    const BBox* box = child->GetBoundingBoxPtr();
    if (t < box->start) return box->start - t;
    if (t > box->end) return t - box->end;
    return 0;
}

Object* TimeVaryingObject::GetCurrent(double t)
{
    Object* best = current;
    double bestDistance = 0;
    if (best) {
        bestDistance = timeDistance(best, t);
        if (bestDistance == 0) return best;
    }
    if (order.empty()) return best;
    std::size_t from = 0;
    bool indexed = false;
    if (!slots.empty()) {
        // In double: a step of 0 or a time far away gives no slot.
        double k = (t - indexStart) / indexStep - 0.000001;
        if (k >= 0 && k < static_cast<double>(slots.size())) {
            from = static_cast<std::size_t>(slots[static_cast<std::size_t>(k)]);
            indexed = true;
        }
    }
    for (std::size_t i = from; i < order.size(); ++i) {
        double d = timeDistance(order[i], t);
        if (d < bestDistance || !best) {
            best = order[i];
            bestDistance = d;
        } else if (indexed && order[i]->GetBoundingBoxPtr()->start > t) {
            // Steps are in start order: none after one that begins after t
            // and is not nearer can be nearer. One that begins before t
            // does not end the scan, since a later one may end nearer.
            return best;
        }
    }
    return best;
}

Object* TimeVaryingObject::GetOffsetFromCurrent(double dt)
{
    if (dt == 0) return current;
    return GetCurrent(lastTime + dt);
}

void TimeVaryingObject::Idle(double t)
{
    Object::Idle(t);
    Object* next = GetCurrent(t);
    lastTime = t;
    if (next == current) return;
    current = next;
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// ---------------------------------------------------------------- drawing and heights

void TimeVaryingObject::DrawLowRes(float detail, const DrawContext& context)
{
    if (current) DrawObjectLowRes(current, detail, context);
}

int TimeVaryingObject::DrawHighRes(int pass, const DrawContext& context)
{
    if (!current) return 1;
    return DrawObjectHighRes(current, pass, context);
}

float TimeVaryingObject::GetHeightAt(double x, double y, double* out, unsigned char flag)
{
    if (!current) return static_cast<float>(noHeight);
    return current->GetHeightAt(x, y, out, flag);
}

kyrx::Point<double> TimeVaryingObject::getPreferredOffset()
{
    return current ? current->getPreferredOffset() : ObjectCollection::getPreferredOffset();
}
