#ifndef KYRX_OBJECTS_DXF_DXF_H
#define KYRX_OBJECTS_DXF_DXF_H

#include "engine/model/ObjectCollection.h"
#include "objects/dxf/DXF_reader.h"

#include <string>
#include <unordered_map>

class DXF_BLOCK;
class DXF_entity;
class DXF_layer;

/// A drawing read from an ASCII DXF file (extension "dxf"): a collection
/// whose published children are its layers, first the "null layer" that
/// takes every entity without a known layer, then one per LAYER table
/// entry in file order. The drawing keeps the file's block definitions,
/// which show only where inserts place them. A file that is not DXF, or
/// that ends inside a section, is refused with a message.
class DXF : public ObjectCollection, public DXF_reader {
public:
    DXF();
    ~DXF() override;

    /// Registers the type "DXF" (extension "dxf"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads the drawing; 0, or 1 with a message for a file that is not
    /// DXF or is cut short.
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    bool isPlainGrouping() const override { return false; }
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    /// The collection's box, but of the layers that hold entities: an
    /// empty layer's box of nothing, at the origin, would stretch it.
    BBox GetBoundingBox() override;
    /// The middle of the drawing's box, from the drawing's place: a view
    /// that frames the drawing looks there, not at the origin of its
    /// coordinates.
    kyrx::Point<double> getPreferredOffset() override;

    void processHeader();
    void processClasses();
    void processTables();
    void processBlocks();
    void processEntities();

    /// The newest block with exactly that name (letter case counts), or
    /// null.
    DXF_BLOCK* getBlock(const std::string& name);
    /// The layer of exactly that DXF name (letter case counts; of two of
    /// one name, the first), or null.
    DXF_layer* getLayer(const std::string& name);
    /// Adds the child; a layer goes into the index of layers by name.
    int AddObject(Object* child, int publish) override;
    DXF_layer* getNullLayer() const { return nullLayer; }
    /// Gives a by-layer entity of a block its layer's colour.
    void placeInBlock(DXF_entity* entity);
    /// Binds every insert, of the blocks and of the layers, to the block of
    /// its name once all are read, each block after those it inserts; an
    /// insert that would draw a block within itself (directly or round a
    /// loop of blocks) stays unbound. Answers how many stayed so, and names
    /// the first in first.
    long bindInserts(std::string& first);

    void dontUseColor() { useColor = 0; }
    void setColor(float r, float g, float b);
    /// The blocks, newest first.
    template <class Visit>
    void forEachBlock(Visit visit) const
    {
        for (const BlockNode* n = blocks; n; n = n->next) visit(n->block);
    }

protected:
    /// A layer that leaves the drawing leaves the index.
    void childLeft(Object* child) override;

private:
    struct BlockNode {
        DXF_BLOCK* block;
        BlockNode* next;
    };
    /// Puts the block first on the list and, under its name, in the index.
    void addBlock(DXF_BLOCK* block);
    /// Makes the index again from the list, the newest of each name first.
    void indexBlocks();
    /// Reads on until the (0, "ENDSEC") pair is current.
    template <class Step>
    void section(const char* name, Step step);
    bool isPair(int code, const char* value) const { return groupCode == code && valueString == value; }

    BlockNode* blocks;
    /// The newest block of each name, for finding blocks by name.
    std::unordered_map<std::string, DXF_BLOCK*> blockNamed;
    /// The first layer of each name among the children, for finding a
    /// layer by name.
    std::unordered_map<std::string, DXF_layer*> layerNamed;
    float color[3];
    int useColor;
    DXF_layer* nullLayer;
    /// The section the file ended inside (empty when none).
    std::string truncatedIn;
};

#endif
