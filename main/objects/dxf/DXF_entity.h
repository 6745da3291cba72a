#ifndef KYRX_OBJECTS_DXF_DXF_ENTITY_H
#define KYRX_OBJECTS_DXF_DXF_ENTITY_H

#include "engine/model/SimpleObject.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Vector.h"
#include "objects/dxf/DXF_VERTEX.h"
#include "objects/dxf/DXF_thing.h"

#include <cstdint>
#include <vector>

class DXFBatch;

/// The base of the DXF entities: a record of the drawing that draws itself
/// in drawing units, with its colour number (group 62), its extrusion
/// direction (groups 210, 220, 230) that sets up its object coordinate
/// system, and, for a polyline, its vertex records.
class DXF_entity : public DXF_thing, public SimpleObject {
public:
    ~DXF_entity() override;

    /// DXF_thing's codes, then 62 (colour) and the extrusion; true when taken.
    int processEntry() override;
    /// Reads the entity from its (0, type) pair; leaves the next code-0 pair
    /// current. 0.
    virtual int readFrom(std::FILE* file) = 0;
    /// The vertices one draw of the entity issues (an insert: none of its
    /// own; DXFExpansion counts what its block draws).
    virtual std::uint64_t drawnVertices() const { return 0; }

    /// In a layer's fast pass: gives the entity's vertices to the batch,
    /// starting in the colour `current` (RGBA), and answers true; or
    /// answers false for an entity that draws itself.
    virtual bool gather(DXFBatch& batch, const float* current) const;
    /// Whether the entity draws nothing but unlit lines when it draws
    /// itself.
    virtual bool drawsUnlit() const { return false; }

    /// Multiplies the object coordinate system onto the current matrix.
    void gotoOCS();
    /// Reads the VERTEX records (and the SEQEND) that follow a polyline.
    void processVerticies();
    int getFirstFace() const { return firstFace; }

    bool getHasColor() const { return hasColor; }
    const kyrx::Color& getColor() const { return color; }
    /// Colour number 256 ("by layer"): the colour of the entity's layer.
    bool isByLayer() const { return byLayer; }
    /// Gives a by-layer entity the colour of its layer.
    void takeLayerColor(const float* rgb);
    const kyrx::Vector<float, 3>& getExtrusion() const { return extrusion; }
    const std::vector<float>& getOCSMatrix() const { return ocsMatrix; }
    const std::vector<DXF_VERTEX>& getVertices() const { return vertices; }
    /// Whether a real number of the entity or of its vertices was out of
    /// range (DXF_reader::valueOutOfRange).
    bool hasValueOutOfRange() const { return outOfRange; }
    /// The box of the points (in the entity's object coordinate system).
    void boxOf(const std::vector<kyrx::Point<double>>& points);
    BBox getBBox() const override { return bbox; }

protected:
    /// Reads the entity's pairs: each goes to processEntry, else to take.
    template <class Take>
    void readPairs(Take take)
    {
        while (readNext() == 0 && groupCode != 0) {
            if (valueOutOfRange()) outOfRange = true;
            if (!processEntry()) take(groupCode, valueString.c_str());
        }
    }
    /// Sets the current colour when the entity has one of its own.
    void applyColor() const;
    /// The colour the entity draws in when it starts in `current` (RGBA).
    const float* colourFrom(const float* current) const { return hasColor ? &color[0] : current; }
    /// Whether the entity lies in a plane of its own (drawn under its
    /// object coordinate system).
    bool hasOwnPlane() const { return extrusion[2] < 1.0f; }
    /// Maps a point of the object coordinate system to drawing coordinates.
    kyrx::Point<double> toWorld(const kyrx::Point<double>& p);

    /// The space the entity covers, in drawing units.
    BBox bbox;
    kyrx::Color color;
    bool hasColor = false;
    bool byLayer = false;
    kyrx::Vector<float, 3> extrusion{0.0f, 0.0f, 1.0f};
    std::vector<DXF_VERTEX> vertices;
    int firstFace = 0;
    std::vector<float> ocsMatrix;
    bool outOfRange = false;

private:
    void computeOCS();
};

#endif
