#include "objects/charts/S57Layer.h"

#include "objects/charts/ChartProjector.h"
#include "objects/charts/ChartReader.h"
#include "objects/charts/S57_LayerInfo.h"

#include "engine/model/ClassCast.h"
#include "engine/model/ObjectPresentation.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "objects/charts/S57.h"
#include "utilities/Report.h"

#include "kyrx/ogr/Envelope.h"
#include "kyrx/ogr/FieldNameCache.h"

#include "kyrx/math/Box.h"

#include <GL/glew.h>

#include <iterator>

S57Layer::S57Layer(kyrx::ogr::Layer layer, bool publishFeatures, S57_object::LnamMap& lnamMap)
    : S57Layer(layer, publishFeatures)
{
    indexFeatures(lnamMap);
}

S57Layer::S57Layer(kyrx::ogr::Layer layer, bool publishFeatures) : ObjectCollection(1, 0), objectCount(0)
{
    ChartProjector projector;
    ChartReader reader({layer}, false);
    readFeatures(reader, 0, publishFeatures, projector);
}

S57Layer::S57Layer(kyrx::ogr::Layer layer, bool publishFeatures, ChartProjector& projector)
    : ObjectCollection(1, 0), objectCount(0)
{
    ChartReader reader({layer}, false);
    readFeatures(reader, 0, publishFeatures, projector);
}

S57Layer::S57Layer(ChartReader& reader, std::size_t which, bool publishFeatures, ChartProjector& projector)
    : ObjectCollection(1, 0), objectCount(0)
{
    readFeatures(reader, which, publishFeatures, projector);
}

void S57Layer::readFeatures(ChartReader& reader, std::size_t which, bool publishFeatures, ChartProjector& projector)
{
    const ChartReader::LayerStart& start = reader.start(which);
    const kyrx::ogr::Layer& layer = start.layer;
    const S57_LayerInfo row = S57_object::getLayerInfo(layer.GetDefinition().GetName());
    ObjectRegistrationEntry* entry = row.sceneClass();
    if (!entry || !entry->instantiate) return;

    // A layer with a reference of its own takes the scene's projection
    // from its extent only while the scene has none (the reader asks its
    // extent only then).
    if (start.extent && (!start.reference || ChartReader::sceneLacksReference())) {
        const kyrx::Box<double, 2u> box = start.extent;
        const kyrx::Vector<double, 2u> centre = box.getCenter();
        autoProjection(centre[0], centre[1]);
    }
    bool layerReference = false;
    if (start.reference) {
        spatialReference = start.reference;
        layerReference = true;
    }
    SetLabel(row.className);

    const bool soundings = row.acronym == "SOUNDG";
    // The features read their attributes by name: each name is looked up in
    // the layer's field layout once.
    kyrx::ogr::FieldNameCache names(layer.GetDefinition());

    // The features are read a run ahead of being made: the projector
    // projects the points of one run while the next is read and the
    // features of the one before are made, in the order read. A run holds a
    // few dozen features: enough that handing it over costs little beside
    // projecting it, few enough that what the features read ahead held
    // leaves few holes between those kept (with runs of 32, the
    // benchmark's cell keeps some 9 bytes more per feature than when each
    // was made as it was read; with runs of 64, 14).
    const std::size_t mostParts = 32, mostPoints = 512;
    ChartProjector::Run* gathering = &projector.run(0, mostParts, mostPoints);
    ChartProjector::Run* handedOver = nullptr;
    bool stopped = false;
    auto make = [&](ChartProjector::Run& run) {
        projector.finish(run);
        for (std::size_t k = 0; k < run.parts.size() && !stopped; ++k) {
            // Sounding layers start hidden; hiding once is enough.
            if (soundings && objectCount == 0) SetInvisible(-1);
            Object* made = entry->instantiate();
            S57_object* object = dynamic_cast<S57_object*>(made);
            if (!object) {
                delete made;
                stopped = true;
                break;
            }
            object->InitializeFor(row.acronym);
            object->placeGeometry(run, k);
            object->SetAttributes(run.parts[k].feature, row, objectCount);
            AddObject(object, publishFeatures ? 1 : 0);
            ++objectCount;
        }
        // The run's features go together once all its objects are made:
        // freed one by one, what each held would be taken by the next
        // object, its pose and its list entry, scattering those over the
        // features' memory, and drawing the layer walks them more slowly
        // (the benchmark's 50,000 beacons: 22 to 27 ms a frame against 17
        // to 19 ms). Freed together, they serve the next features read.
        // Features read on the reader's thread go back to it to be freed.
        for (ChartProjector::Part& part : run.parts) reader.giveBack(std::move(part.feature));
        run.clear();
    };
    auto handOver = [&] {
        projector.submit(*gathering);
        ChartProjector::Run* next = &projector.run(1, mostParts, mostPoints);
        if (handedOver) {
            make(*handedOver);
            next = handedOver;
        }
        handedOver = gathering;
        gathering = next;
    };
    // The features' points are gathered from their geometries where they
    // are projected, off this thread: a run is cut at its count of
    // features, whatever their points.
    while (!stopped) {
        kyrx::ogr::Feature feature = reader.next(which);
        if (!feature) break;
        ChartProjector::Part part;
        bool withGeometry = false;
        kyrx::ogr::CoordinateTransformation through;
        {
            const kyrx::ogr::Geometry geometry = feature.GetGeometry();
            withGeometry = static_cast<bool>(geometry);
            part.reference = S57_object::referenceOf(geometry, spatialReference,
                                                     layerReference && layer.SharesReferenceWith(geometry));
            if (withGeometry) part.route = S57_object::routeInto(part.reference, through);
        }
        part.feature = std::move(feature);
        if (!gathering->takes(part.route, through, withGeometry) || gathering->parts.size() >= mostParts)
            if (!gathering->empty()) handOver();
        if (stopped) break;
        gathering->addToGather(std::move(part), through, withGeometry);
    }
    projector.submit(*gathering);
    if (handedOver) make(*handedOver);
    make(*gathering);
}

void S57Layer::indexFeatures(S57_object::LnamMap& lnamMap)
{
    ClassCast<S57_object> asFeature;
    // A layer's long names mostly come in their order: each is looked for
    // after the one before, and found there in a step or two.
    auto next = lnamMap.end();
    forEachChild([&](Object* child) {
        S57_object* feature = asFeature(child);
        if (!feature) return;
        std::string lnam = feature->getLNAM();
        if (lnam.empty()) return;
        auto entry = lnamMap.emplace_hint(next, std::move(lnam), feature);
        entry->second = feature;
        next = std::next(entry);
    });
}

enum class S57Layer::Decision : unsigned char {
    skipped,  // not drawn in the pass
    done,     // done with high resolution: nothing more drawn
    gathered, // drawn in the batch
    itself    // drawn by itself, after what was gathered before it
};

struct S57Layer::Kept {
    struct Entry {
        Object* child;
        Decision decision;
        kyrx::Point<double> position; // of a feature gathered
    };
    /// A stretch of the entries: the batch of the features gathered in it,
    /// or (no batch) the one child that draws itself.
    struct Unit {
        std::size_t first, last;
        std::size_t gathered;
        std::unique_ptr<ChartBatch> batch;
        /// Of those gathered, how many are now done with high resolution.
        std::size_t doneNow;
    };
    // What the drawing was made for.
    ChartBatch::View view{};
    float dim = 0.0f;
    std::vector<Entry> entries;
    std::vector<Unit> units;
    // The count of the changes of the scene at which the drawing was last
    // found to hold (0: none), and the object selected then (a selection
    // need not be told).
    unsigned long told = 0;
    const Object* selected = nullptr;
    // Whether a feature's showing follows what no change is told of: the
    // place of the eye (ranges of visibility) or the time (a history).
    bool watched = false;
    /// Notes the child's showing among what the drawing follows.
    void watch(const Object& child) { watched = watched || child.presentation().hasRanges() || child.getHistory(); }
    /// Notes the count and selection the drawing holds at.
    void heldAt(const DrawContext& context)
    {
        told = context.sceneChanges();
        selected = Object::getSelectedObject();
    }
    /// Whether the drawing holds without looking: in the fast picture, at
    /// the count and selection it was last found to hold at.
    bool holdsAsTold(const DrawContext& context) const
    {
        return !watched && told != 0 && context.sceneChanges() == told &&
            context.pass() == DrawContext::Pass::LowResolution && selected == Object::getSelectedObject();
    }
};

S57Layer::~S57Layer() = default;

void S57Layer::DrawLowRes(float detail, const DrawContext& context)
{
    drawInBatches(detail, -1, context);
}

int S57Layer::DrawHighRes(int pass, const DrawContext& context)
{
    // Done from the start, as for any collection: a drawing nested in this
    // one finds the layer done.
    if (highResDone) return highResDone;
    highResDone = 1;
    const int done = drawInBatches(0.0f, pass, context);
    highResDone &= done;
    return highResDone;
}

void S57Layer::childLeft(Object*)
{
    kept_.clear();
}

void S57Layer::DrawOrtho(const DrawContext& context)
{
    // The children are looked over again only once something was added to
    // a collection (this one among them).
    if (othersLookedAt_ != additionCount) {
        ClassCast<S57_object> asFeature;
        othersAmong_ = false;
        forEachChild([&](Object* child) { othersAmong_ = othersAmong_ || !asFeature(child); });
        othersLookedAt_ = additionCount;
    }
    if (othersAmong_) ObjectCollection::DrawOrtho(context);
}

namespace {

// The layers are drawn one after the other, and their batches draw their
// groups of primitives in one order.
ChartBatch::GroupOrder& sharedOrder()
{
    static ChartBatch::GroupOrder order;
    return order;
}
bool layerDrawing = false;

kyrx::Point<double> positionOf(Object* feature)
{
    PosableStateBase* pose = feature->getPosable();
    return pose ? pose->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>();
}

bool samePosition(const kyrx::Point<double>& a, const kyrx::Point<double>& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

int S57Layer::drawInBatches(float detail, int pass, const DrawContext& context)
{
    if (layerDrawing) {
        ChartBatch own;
        return drawFeatures(own, detail, pass, context);
    }
    struct InUse {
        InUse() { layerDrawing = true; }
        ~InUse() { layerDrawing = false; }
    } inUse;
    const bool highRes = pass >= 0;
    // The view as the features' drawing sees it.
    static ChartBatch view(&sharedOrder());
    view.start(context);
    ObjectPresentation::ShownCollection shown(*this, context);
    // Each pass of a frame (low or high resolution, at each transparency
    // level) keeps its own: a frame with features at a higher level draws
    // the layer once for each level, and each finds what it drew before.
    std::unique_ptr<Kept>* found = nullptr;
    for (KeptFor& k : kept_)
        if (k.highRes == highRes && k.level == context.transparencyLevel()) found = &k.kept;
    if (!found) {
        kept_.push_back(KeptFor{highRes, context.transparencyLevel(), nullptr});
        found = &kept_.back().kept;
    }
    std::unique_ptr<Kept>& kept = *found;
    // The frame's transparency level counts only through the features it
    // leaves out, which the check of what is kept compares.
    if (kept && kept->view == view.view() && kept->dim == S57::dimFactor()) {
        // Told of no change since it was found to hold, the low-resolution
        // drawing is drawn again as it is; every other one is looked over.
        if (!highRes && kept->holdsAsTold(context)) return drawKept(*kept, detail, pass, context);
        if (stillHolds(*kept, view, highRes, context)) {
            kept->heldAt(context);
            return drawKept(*kept, detail, pass, context);
        }
    }
    kept.reset(new Kept);
    kept->heldAt(context);
    return gatherAndKeep(*kept, view, detail, pass, context);
}

S57Layer::Decision S57Layer::decide(Object* child, S57_object* feature, const ChartBatch& view, bool highRes,
                                    const DrawContext& context)
{
    if (skipChild(child, context)) return Decision::skipped;
    if (feature) {
        if (highRes && feature->isHighResDone()) return Decision::done;
        if (feature->gatherable(view)) return Decision::gathered;
    }
    return Decision::itself;
}

bool S57Layer::stillHolds(Kept& kept, const ChartBatch& view, bool highRes, const DrawContext& context)
{
    for (Kept::Unit& unit : kept.units) unit.doneNow = 0;
    kept.watched = false;
    ClassCast<S57_object> asFeature;
    std::size_t i = 0, unit = 0;
    bool holds = true;
    forEachChild([&](Object* child) {
        if (!holds) return;
        if (i == kept.entries.size() || kept.entries[i].child != child) {
            holds = false;
            return;
        }
        const Kept::Entry& entry = kept.entries[i];
        while (kept.units[unit].last <= i) ++unit;
        ++i;
        kept.watch(*child);
        S57_object* feature = asFeature(child);
        const Decision now = decide(child, feature, view, highRes, context);
        if (now == entry.decision) {
            if (now == Decision::gathered && !samePosition(positionOf(child), entry.position)) holds = false;
        } else if (entry.decision == Decision::gathered && now == Decision::done) {
            ++kept.units[unit].doneNow;
        } else {
            holds = false;
        }
    });
    if (!holds || i != kept.entries.size()) return false;
    // A stretch is drawn whole or, all its features done, not at all.
    for (const Kept::Unit& u : kept.units)
        if (u.doneNow != 0 && u.doneNow != u.gathered) return false;
    return true;
}

int S57Layer::drawKept(Kept& kept, float detail, int pass, const DrawContext& context)
{
    const bool highRes = pass >= 0;
    int done = 1;
    for (Kept::Unit& unit : kept.units) {
        if (!unit.batch) {
            Object* child = kept.entries[unit.first].child;
            if (highRes)
                done &= DrawObjectHighRes(child, pass, context);
            else
                DrawObjectLowRes(child, detail, context);
            continue;
        }
        if (unit.gathered == 0 || unit.doneNow == unit.gathered) continue;
        if (highRes)
            for (std::size_t i = unit.first; i < unit.last; ++i)
                if (kept.entries[i].decision == Decision::gathered)
                    done &= static_cast<S57_object*>(kept.entries[i].child)->drewHighRes(pass, context.dominantEye());
        unit.batch->attach(context);
        // A colour, width or size taken from the state: gathered again when
        // the state is not what it was.
        if (!unit.batch->readsAsGathered()) {
            unit.batch->start(context);
            for (std::size_t i = unit.first; i < unit.last; ++i)
                if (kept.entries[i].decision == Decision::gathered)
                    static_cast<S57_object*>(kept.entries[i].child)->gatherInto(*unit.batch);
        }
        drawBatch(*unit.batch, context);
    }
    return done;
}

int S57Layer::gatherAndKeep(Kept& kept, const ChartBatch& view, float detail, int pass, const DrawContext& context)
{
    const bool highRes = pass >= 0;
    kept.view = view.view();
    kept.dim = S57::dimFactor();
    int done = 1;
    auto openUnit = [&](std::size_t first) {
        kept.units.push_back(Kept::Unit{first, first, 0, std::unique_ptr<ChartBatch>(new ChartBatch(&sharedOrder())), 0});
        kept.units.back().batch->start(context);
    };
    openUnit(0);
    // A layer's children are of one feature class, or of a few.
    ClassCast<S57_object> asFeature;
    forEachChild([&](Object* child) {
        S57_object* feature = asFeature(child);
        const Decision decision = decide(child, feature, view, highRes, context);
        kept.watch(*child);
        const std::size_t index = kept.entries.size();
        kept.entries.push_back(Kept::Entry{child, decision,
                                           decision == Decision::gathered ? positionOf(child) : kyrx::Point<double>()});
        if (decision != Decision::itself) {
            Kept::Unit& unit = kept.units.back();
            unit.last = index + 1;
            if (decision != Decision::gathered) return;
            feature->gatherInto(*unit.batch);
            ++unit.gathered;
            if (highRes) done &= feature->drewHighRes(pass, context.dominantEye());
            return;
        }
        drawBatch(*kept.units.back().batch, context);
        kept.units.push_back(Kept::Unit{index, index + 1, 0, nullptr, 0});
        if (highRes)
            done &= DrawObjectHighRes(child, pass, context);
        else
            DrawObjectLowRes(child, detail, context);
        openUnit(index + 1);
    });
    drawBatch(*kept.units.back().batch, context);
    return done;
}

int S57Layer::drawFeatures(ChartBatch& into, float detail, int pass, const DrawContext& context)
{
    const bool highRes = pass >= 0;
    int done = 1;
    into.start(context);
    ObjectPresentation::ShownCollection shown(*this, context);
    // A layer's children are of one feature class, or of a few.
    ClassCast<S57_object> asFeature;
    forEachChild([&](Object* child) {
        if (skipChild(child, context)) return;
        S57_object* feature = asFeature(child);
        if (feature) {
            // A feature done with high resolution draws nothing more.
            if (highRes && feature->isHighResDone()) return;
            if (feature->gather(into)) {
                if (highRes) done &= feature->drewHighRes(pass, context.dominantEye());
                return;
            }
        }
        drawBatch(into, context);
        into.clear();
        if (highRes)
            done &= DrawObjectHighRes(child, pass, context);
        else
            DrawObjectLowRes(child, detail, context);
    });
    drawBatch(into, context);
    into.clear();
    return done;
}

void S57Layer::drawBatch(ChartBatch& gathered, const DrawContext& context)
{
    if (!gathered.touched()) return;
    // The matrix a child of the layer is drawn under, with the first
    // feature's translation.
    glPushMatrix();
    loadChildTransform(gathered.origin(), context);
    gathered.draw();
    glPopMatrix();
}

void S57Layer::DumpAttributes(kyrx::ogr::Feature feature) const
{
    for (int i = 0; i < feature.size(); ++i) {
        kyrx::ogr::Feature::Field field = feature[i];
        std::string line = "  " + field.GetDefinition().GetName() + ": ";
        if (field) line += " " + field.GetValue<std::string>();
        reportError(line);
    }
}
