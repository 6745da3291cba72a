#ifndef KYRX_OBJECTS_VESSELS_HULLARRAYS_H
#define KYRX_OBJECTS_VESSELS_HULLARRAYS_H

#include "utilities/BBox.h"

#include <array>
#include <vector>

/// A schematic hull's quads as vertex and normal arrays, section by
/// section, each section at its own offset from the hull's origin; kept
/// while the sizes they were made of stay the same.
class HullArrays {
public:
    /// What the quads are made of: the sections' sizes and places and
    /// whether the hull is opaque.
    using Sizes = std::array<float, 17>;

    /// Whether the arrays hold a hull of these sizes.
    bool holds(const Sizes& sizes) const { return made && sizes == madeOf; }
    /// Forgets the quads, for a hull of these sizes.
    void begin(const Sizes& sizes);
    /// Starts a section at this offset.
    void section(float x, float y, float z);
    /// One quad of the current section, under one normal.
    void quad(float nx, float ny, float nz, const float* a, const float* b, const float* c, const float* d);
    /// Draws the sections' quads in the order they were given, each
    /// section under its offset, and leaves the last normal as the
    /// current one, as glNormal would.
    void draw() const;
    /// The box that holds every vertex, each at its section's offset, in
    /// the hull's coordinates; null while no quad is held.
    const BBox* bounds() const { return bounded ? &box_ : nullptr; }
    /// The normal the drawing leaves as the current one (null when there
    /// is none).
    const float* lastNormal() const;

    /// A section: its offset, and its quads' normals and vertices.
    struct Section {
        float x, y, z;
        std::vector<float> normals, vertices;
    };
    const std::vector<Section>& parts() const { return sections; }

private:
    bool made = false;
    Sizes madeOf{};
    std::vector<Section> sections;
    bool bounded = false;
    BBox box_;
};

#endif
