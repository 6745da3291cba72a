/*
 * Turns a stream of group code and value pairs into layers, which become children, and block
 * definitions, which stay on a private list. readFrom() walks the sections, and each section's
 * method leaves the reader on or past the section's end so that the walk can go on. Names tie the
 * parts together: entities find their layer, and inserts their block, through two indexes that
 * have to follow the lists they mirror. Inserts are bound once the sections are read, and only
 * bound inserts can be measured against the draw budget. Drawing and boxes then build on the base
 * collection.
 */
#include "objects/dxf/DXF.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/ObjectPoseState.h"
#include "objects/dxf/DXFExpansion.h"
#include "objects/dxf/DXF_BLOCK.h"
#include "objects/dxf/DXF_INSERT.h"
#include "objects/dxf/DXF_entity.h"
#include "objects/dxf/DXF_layer.h"
#include "utilities/Report.h"

#include "kyrx/Budget.h"

#include "engine/draw/DrawStateScope.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

DXF::DXF() : ObjectCollection(0, 513), blocks(nullptr), color{1.0f, 1.0f, 1.0f}, useColor(1), nullLayer(nullptr)
{
    SetTypeAndVersion("", 1, 0);
    binaryFile = 1;
    ObjectPoseState* pose = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
    pose->ignoreHeightExaggeration(true);
    setPosable(pose);
    // The null layer is assigned before it is added because AddObject() compares the child with
    // nullLayer to keep it out of the name index. An entity naming an unknown layer therefore gets
    // null from getLayer(), and its caller chooses what to do.
    nullLayer = new DXF_layer;
    nullLayer->SetLabel("null layer");
    AddObject(nullLayer, 1);
}

// The drawing owns its blocks through the list; the name index holds the same pointers and frees
// nothing. The next node is taken before the current one is deleted.
DXF::~DXF()
{
    while (blocks) {
        BlockNode* n = blocks;
        blocks = n->next;
        delete n->block;
        delete n;
    }
}

void DXF::registerType() { ObjectType<DXF>::registerAs("DXF", "dxf", defaultContextMenu); }

ObjectRegistrationEntry* DXF::getRegistrationEntry() { return ObjectType<DXF>::entry(); }

Object* DXF::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    return Object::LoadXML(node, dir, file);
}

// The colour takes effect at the next draw, and only while useColor is set; after dontUseColor()
// both draw passes start in whatever colour is current.
void DXF::setColor(float r, float g, float b)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
}

// Assigning through the index lets a later block replace an earlier one of the same name, while
// both stay on the list. The block must have its name by now, since the name is the key.
void DXF::addBlock(DXF_BLOCK* block)
{
    blocks = new BlockNode{block, blocks};
    blockNamed[block->getName()] = block;
}

// Here emplace() keeps the first entry of a name. As the list runs newest first, the newest block
// wins, just as it does in addBlock().
void DXF::indexBlocks()
{
    blockNamed.clear();
    for (BlockNode* n = blocks; n; n = n->next) blockNamed.emplace(n->block->getName(), n->block);
}

DXF_BLOCK* DXF::getBlock(const std::string& name)
{
    const auto found = blockNamed.find(name);
    return found == blockNamed.end() ? nullptr : found->second;
}

DXF_layer* DXF::getLayer(const std::string& name)
{
    const auto found = layerNamed.find(name);
    return found == layerNamed.end() ? nullptr : found->second;
}

// A nonzero answer from the base means the child was not taken, so it is not indexed either.
// emplace() leaves an earlier layer of the same name in place, and the name is read at this
// moment, so a layer has to be read before it is added.
int DXF::AddObject(Object* child, int publish)
{
    const int refused = ObjectCollection::AddObject(child, publish);
    DXF_layer* layer = dynamic_cast<DXF_layer*>(child);
    if (!refused && layer && layer != nullLayer) layerNamed.emplace(layer->getName(), layer);
    return refused;
}

void DXF::childLeft(Object*)
{
    // The index is made again from the children that stay, in order, so
    // that the next layer of a name takes the place of one that left (the
    // child may be in the middle of its destruction: it is not looked at).
    layerNamed.clear();
    for (Node* n = head; n; n = n->next) {
        DXF_layer* layer = dynamic_cast<DXF_layer*>(n->child);
        if (layer && layer != nullLayer) layerNamed.emplace(layer->getName(), layer);
    }
}

// Only the colour changes here; the entity stays in its block. An entity with an empty or unknown
// layer name keeps the colour it has.
void DXF::placeInBlock(DXF_entity* entity)
{
    if (entity->isByLayer())
        if (DXF_layer* layer = entity->getLayer().empty() ? nullptr : getLayer(entity->getLayer()))
            entity->takeLayerColor(layer->getRGB());
}

namespace {

// The inserts of a block or a layer, in the order they were read.
std::vector<DXF_INSERT*> insertsOf(const SimpleObjectCollection& c)
{
    // The pieces come newest first, so the list is turned round to give reading order.
    // bindInserts() relies on that order to name the first insert left out.
    std::vector<DXF_INSERT*> inserts;
    c.forEachPiece([&](SimpleObject* p) {
        if (DXF_INSERT* insert = dynamic_cast<DXF_INSERT*>(p)) inserts.push_back(insert);
    });
    std::reverse(inserts.begin(), inserts.end());
    return inserts;
}

} // namespace

long DXF::bindInserts(std::string& first)
{
    // A drawing without inserts has nothing to bind (and its blocks' boxes
    // are those of their entities already).
    if (insertsRead() == 0) {
        setBBoxStale();
        return 0;
    }
    std::vector<DXF_BLOCK*> inFileOrder;
    for (BlockNode* n = blocks; n; n = n->next) inFileOrder.push_back(n->block);
    std::reverse(inFileOrder.begin(), inFileOrder.end());
    auto blockOf = [this](DXF_INSERT* insert) { return getBlock(insert->getName()); };
    // A block is bound after the blocks it inserts, so that its box holds
    // theirs; an insert of a block that is still being bound closes a loop.
    // The blocks being bound are kept on a list of steps, not on the call
    // stack, however deep the blocks nest.
    enum State { Unbound, Binding, Bound };
    struct Step {
        DXF_BLOCK* block;
        std::vector<DXF_INSERT*> inserts;
        std::size_t next;
    };
    // A block not yet in the map reads as Unbound, because operator[] makes a zero value and
    // Unbound is the first enumerator. It has to stay first.
    std::unordered_map<DXF_BLOCK*, State> state;
    long leftOut = 0;
    for (DXF_BLOCK* start : inFileOrder) {
        if (state[start] != Unbound) continue;
        state[start] = Binding;
        std::vector<Step> path{{start, insertsOf(*start), 0}};
        while (!path.empty()) {
            Step& step = path.back();
            // With its inserts settled, the block can be boxed, as the blocks they place have
            // their boxes by now. The step is popped last because `step` refers into path.
            if (step.next == step.inserts.size()) {
                step.block->reboxPieces();
                state[step.block] = Bound;
                path.pop_back();
                continue;
            }
            DXF_INSERT* insert = step.inserts[step.next];
            DXF_BLOCK* target = blockOf(insert);
            // The insert is not passed over yet: next stays put, so the same insert is met again
            // when its target is finished and is bound then. push_back() may move the steps, which
            // is why the loop fetches path.back() afresh each round.
            if (target && state[target] == Unbound) {
                state[target] = Binding;
                path.push_back({target, insertsOf(*target), 0});
                continue;
            }
            ++step.next;
            // Say A inserts B and B inserts A. A is Binding when its insert pushes B; B's insert
            // finds A still Binding and is unbound, and first becomes "block A inside block B". B
            // is then Bound, and A's insert is bound to it, so one insert is left out.
            if (target && state[target] == Binding) {
                insert->setBlock(nullptr);
                if (leftOut++ == 0) first = "block " + target->getName() + " inside block " + step.block->getName();
            } else {
                insert->setBlock(target);
            }
        }
    }
    // Layers come last, when the blocks have their final boxes. No loop can pass through a layer,
    // since inserts place blocks only, so these inserts need no state. The null layer is included.
    for (Node* n = head; n; n = n->next) {
        DXF_layer* layer = dynamic_cast<DXF_layer*>(n->child);
        if (!layer) continue;
        const std::vector<DXF_INSERT*> inserts = insertsOf(*layer);
        for (DXF_INSERT* insert : inserts) insert->setBlock(blockOf(insert));
        if (!inserts.empty()) layer->reboxPieces();
    }
    setBBoxStale();
    return leftOut;
}

// ---------------------------------------------------------------------------
// Reading

int DXF::readFrom(std::FILE* file)
{
    SetPosition(0, 0, 0);
    begin(file);
    truncatedIn.clear();
    bool anySection = false;
    int result = readNext();
    // Pairs outside a section are skipped until the next (0, "SECTION"). The pair after it should
    // carry the name under group code 2; if not, it is looked at again as a possible section
    // start.
    while (result == 0) {
        if (!isPair(0, "SECTION")) {
            result = readNext();
            continue;
        }
        if ((result = readNext()) != 0) break;
        if (groupCode != 2) continue;
        anySection = true;
        const std::string name = valueString;
        if (name == "HEADER")
            processHeader();
        else if (name == "CLASSES")
            processClasses();
        else if (name == "TABLES")
            processTables();
        else if (name == "BLOCKS")
            processBlocks();
        else if (name == "ENTITIES")
            processEntities();
        else
            readNext();
        // A section's method may stop on the ENDSEC pair or beyond it. Both work, because the loop
        // skips whatever is not a section start.
        result = atEnd() ? 1 : 0;
    }
    const std::string leaf = leafName();
    // The first check that applies gives the message and ends the load: the reader's own failure,
    // then no section at all, then a section cut short.
    if (!failure().empty()) {
        reportError("Invalid DXF file " + leaf + ": " + failure());
        return 1;
    }
    if (!anySection) {
        reportError("Invalid DXF file " + leaf + ": it has no sections.");
        return 1;
    }
    if (!truncatedIn.empty()) {
        reportError("Truncated DXF file " + leaf + ": it ends inside the " + truncatedIn + " section.");
        return 1;
    }
    std::string first;
    // Inserts and entities left out are warnings, and the load goes on. One loop reads "1 insert
    // left out, ... (block A inside block B)"; with more, "the first: " precedes the block names.
    if (const long loops = bindInserts(first))
        reportWarning("DXF file " + leaf + ": " + std::to_string(loops) + (loops == 1 ? " insert" : " inserts") +
                      " left out, which would draw a block within itself (" + (loops == 1 ? "" : "the first: ") +
                      first + ").");
    if (skippedEntities() > 0)
        reportWarning("DXF file " + leaf + ": " + std::to_string(skippedEntities()) +
                      (skippedEntities() == 1 ? " entity" : " entities") +
                      " left out: a coordinate or size is not a finite number or too large.");
    // Blocks that insert blocks many times over multiply what every frame
    // draws.
    std::vector<DXF_INSERT*> inserts;
    // Only the inserts of layers are collected, since blocks show only through them; the count
    // follows nested inserts itself. This must come after bindInserts(), because an insert without
    // a block counts as nothing.
    for (Node* n = insertsRead() > 0 ? head : nullptr; n; n = n->next)
        if (const DXF_layer* layer = dynamic_cast<DXF_layer*>(n->child)) {
            const std::vector<DXF_INSERT*> own = insertsOf(*layer);
            inserts.insert(inserts.end(), own.begin(), own.end());
        }
    // Counting stops far beyond any budget, so that no count overflows.
    try {
        // Two amounts of at most 2^62 add up to at most 2^63, which still fits in 64 unsigned
        // bits.
        kyrx::Budget::Draw(DXFExpansion::Size(inserts, std::uint64_t(1) << 62), "the block inserts of " + leaf);
    } catch (const kyrx::BudgetRefusal& refusal) {
        reportError(refusal.what());
        return 1;
    }
    // The drawing's own layers, as its file gave them (a layer or block
    // reads on within the drawing's file).
    if (file) noteLayersShown();
    return 0;
}

// Each call of step has to read at least one pair when it meets something it does not handle, or
// the loop would not end. ENDSEC is left current for readFrom() to skip. The first section cut
// short keeps its name in truncatedIn.
template <class Step>
void DXF::section(const char* name, Step step)
{
    while (!atEnd() && !isPair(0, "ENDSEC")) step();
    if (atEnd() && !isPair(0, "ENDSEC") && truncatedIn.empty()) truncatedIn = name;
}

void DXF::processHeader()
{
    readNext();
    bool ended = false, unknownExtent = false;
    while (!ended && !atEnd()) {
        if (groupCode == 0) {
            ended = valueString == "ENDSEC";
            readNext();
        } else if (groupCode == 9 && (valueString == "$EXTMIN" || valueString == "$EXTMAX")) {
            // Which corner is meant must be noted before readNext() replaces valueString. Groups
            // 10, 20 and 30 then fill west, south and bottom for $EXTMIN, or east, north and top
            // for $EXTMAX. The loop stops on the next group 9 or 0 and leaves that pair to the
            // outer loop.
            const bool minimum = valueString == "$EXTMIN";
            if (!extraBounds) extraBounds = new BBox();
            readNext();
            while (!atEnd() && groupCode != 9 && groupCode != 0) {
                const double v = realValue();
                // The flag is needed because a NaN compares false with everything, so the test for
                // minimum above maximum would let it through.
                if (!std::isfinite(v) && groupCode >= 10 && groupCode <= 30) unknownExtent = true;
                if (groupCode == 10) (minimum ? extraBounds->west : extraBounds->east) = v;
                if (groupCode == 20) (minimum ? extraBounds->south : extraBounds->north) = v;
                if (groupCode == 30) (minimum ? extraBounds->bottom : extraBounds->top) = v;
                readNext();
            }
            setBBoxStale();
        } else if (groupCode == 9 && valueString == "$ANGDIR") {
            // The value follows in the next pair; atoi() gives 0 for text that is not a number.
            readNext();
            clockwise = std::atoi(valueString.c_str());
            readNext();
        } else {
            readNext();
        }
    }
    if (!ended && truncatedIn.empty()) truncatedIn = "HEADER";
    // Writers mark an unknown extent with a minimum above the maximum
    // (1e20 and -1e20): then the drawing has no extent of its own; nor
    // has it one that is no finite number.
    if (extraBounds && (unknownExtent || extraBounds->west > extraBounds->east || extraBounds->south > extraBounds->north || extraBounds->bottom > extraBounds->top)) {
        delete extraBounds;
        extraBounds = nullptr;
        setBBoxStale();
    }
}

// Nothing is kept from this section: the pairs are read until ENDSEC, and one more moves past it.
void DXF::processClasses()
{
    bool ended = false;
    while (!ended && readNext() == 0) ended = isPair(0, "ENDSEC");
    if (!ended && truncatedIn.empty()) truncatedIn = "CLASSES";
    readNext();
}

void DXF::processTables()
{
    // Only the LAYER and BLOCK_RECORD tables are used. For another table one pair is read, and the
    // following calls skip the rest until the next TABLE pair.
    section("TABLES", [this]() {
        if (!isPair(0, "TABLE")) {
            readNext();
            return;
        }
        if (readNext() != 0 || groupCode != 2) return;
        if (valueString == "LAYER") {
            // Skips the table's own groups up to the first pair with code 0, where its entries
            // start.
            while (readNext() == 0 && groupCode != 0) {
            }
            while (!atEnd() && isPair(0, "LAYER")) {
                readNext();
                DXF_layer* layer = new DXF_layer;
                layer->readFrom(nullptr);
                // Added only after reading, so that the index gets the name from the file.
                AddObject(layer, 1);
            }
        } else if (valueString == "BLOCK_RECORD") {
            while (readNext() == 0 && groupCode != 0) {
            }
            while (!atEnd() && isPair(0, "BLOCK_RECORD")) {
                readNext();
                // A record makes a block from its own groups, and processBlocks() later finds it
                // by name to fill in the definition.
                DXF_BLOCK* block = new DXF_BLOCK;
                while (!atEnd() && groupCode != 0) {
                    block->processEntry();
                    readNext();
                }
                block->setDXF(this);
                addBlock(block);
            }
        } else {
            readNext();
        }
    });
}

void DXF::processBlocks()
{
    section("BLOCKS", [this]() {
        if (!isPair(0, "BLOCK")) {
            readNext();
            return;
        }
        while (!atEnd() && isPair(0, "BLOCK")) {
            // The object to read into depends on the name, which comes somewhere among the block's
            // groups. So the name is looked up ahead, and then the reader goes back and the block
            // reads its groups from the start.
            savePosition();
            while (readNext() == 0 && groupCode != 2 && groupCode != 0) {
            }
            // A block of the name read before (from the BLOCK_RECORD table)
            // takes the definition; a new block goes on the list once it
            // has its name.
            DXF_BLOCK* block = groupCode == 2 ? getBlock(valueString) : nullptr;
            // Holds a new block until addBlock() takes it over, so that an exception while reading
            // does not leak it.
            std::unique_ptr<DXF_BLOCK> fresh(block ? nullptr : new DXF_BLOCK);
            if (fresh) block = fresh.get();
            // Reading may change the name of a block that is already indexed. The old key would
            // then still lead to it, so the index is made again when the names differ.
            const std::string name = block->getName();
            block->setDXF(this);
            restorePosition();
            readNext();
            block->readFrom(nullptr);
            if (fresh)
                addBlock(fresh.release());
            else if (block->getName() != name)
                indexBlocks();
        }
    });
}

void DXF::processEntities()
{
    readNext();
    section("ENTITIES", [this]() {
        if (groupCode != 0) {
            readNext();
            return;
        }
        DXF_entity* entity = processEntity();
        if (!entity) return;
        // Layers are looked up as each entity is read, so a layer has to be in the drawing
        // already; an entity naming one that comes later in the file goes to the null layer.
        DXF_layer* layer = entity->getLayer().empty() ? nullptr : getLayer(entity->getLayer());
        if (!layer) layer = nullLayer;
        entity->takeLayerColor(layer->getRGB());
        layer->addObject(entity);
        setBBoxStale();
    });
}

// ---------------------------------------------------------------------------
// Drawing

void DXF::DrawLowRes(float detail, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepCurrent();
    if (useColor) glColor3fv(color);
    ObjectCollection::DrawLowRes(detail, context);
}

int DXF::DrawHighRes(int pass, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepCurrent();
    if (useColor) glColor3fv(color);
    return ObjectCollection::DrawHighRes(pass, context);
}

BBox DXF::GetBoundingBox()
{
    if (!isBBoxStale()) return bbox;
    bool started = false;
    // The file's own extents, where it has them, start the box, and the layers can only widen it.
    if (ownBounds(bbox)) {
        shiftByHistoryOffset(bbox);
        started = true;
    }
    forEachChild([&](Object* child) {
        const DXF_layer* layer = dynamic_cast<DXF_layer*>(child);
        if (layer && layer->IsEmpty()) return;
        // The first box replaces bbox instead of merging, because bbox still holds the stale
        // values from before.
        if (started)
            bbox.merge(child->GetBoundingBox());
        else
            bbox.set(child->GetBoundingBox());
        started = true;
    });
    // Without entities or extents the box is the collection's, as before.
    if (!started) return ObjectCollection::GetBoundingBox();
    boxStale = 0;
    return bbox;
}

kyrx::Point<double> DXF::getPreferredOffset()
{
    const kyrx::Point<double> place = ObjectCollection::getPreferredOffset();
    const BBox box = GetBoundingBox();
    // A box from west 100 to east 300 and south 0 to north 50, with the place at (1000, 2000, 5),
    // gives (1200, 2025, 5). The height stays that of the place, and without a usable box or a
    // valid place the base answer is returned as it is.
    if (!box.hasVolume() || !place.IsValid()) return place;
    return kyrx::Point<double>(place[0] + (box.west + box.east) / 2, place[1] + (box.south + box.north) / 2, place[2]);
}
