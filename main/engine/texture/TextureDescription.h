#ifndef KYRX_ENGINE_TEXTUREDESCRIPTION_H
#define KYRX_ENGINE_TEXTUREDESCRIPTION_H

#include <cstdio>

class DrawStateScope;

/// What the procedural textures (grid and lattice) share: colour values of
/// their description files, the mipmapped upload and the world-fixed
/// coordinate generation.
namespace TextureDescription {

/// A colour component written as a fraction of 255: byte c becomes the
/// fraction back within a thousandth, so that files read back the same.
unsigned char component(double fraction);
/// Writes the four components divided by 255, each with six decimals.
void writeColor(std::FILE* file, const unsigned char (&color)[4]);
/// The four components of COLOR from the fields after index: missing red,
/// green or blue are 0, a missing alpha 255.
void readColor(char** fields, int count, int first, unsigned char (&color)[4]);

/// Halves both sizes while the proxy texture refuses them and the test on
/// the sizes (the grid's smaller side, the lattice's larger one) is >= 2.
void acceptedSize(int& w, int& h, bool bySmallerSide);
/// Uploads the RGBA bytes as a repeating, mipmapped texture.
void upload(unsigned& name, const unsigned char* image, int w, int h, int magnification);
/// Enables the texture, through the guard, with s and t from world x and y
/// divided by the repeats, shifted by the origin's fraction of a tile by
/// the texture matrix.
void enableWorldFixed(DrawStateScope& state, unsigned name, const double* position, float repeatX, float repeatY,
                      unsigned envMode, bool transparent);

} // namespace TextureDescription

#endif
