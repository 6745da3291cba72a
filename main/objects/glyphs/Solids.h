#ifndef KYRX_OBJECTS_GLYPHS_SOLIDS_H
#define KYRX_OBJECTS_GLYPHS_SOLIDS_H

/// Solid and wire shapes at the origin of the current matrix, drawn with
/// GLU quadrics and our own faces (no GLUT window is needed).
namespace solids {
void sphere(double radius, int slices, int stacks);
/// An axis-aligned box of the three edge lengths centred on the origin,
/// with outward normals.
void box(float sx, float sy, float sz);
void cube(float edge);
void wireCube(float edge);
} // namespace solids

#endif
