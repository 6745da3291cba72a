#ifndef KYRX_ENGINE_LATTEXTURE_H
#define KYRX_ENGINE_LATTEXTURE_H

#include "engine/texture/ProceduralTexture.h"

/// A procedural, seamlessly repeating texture (kind 3) of marks (short
/// lines, dots or Gabor patches) on up to ten regular lattices, each mark
/// moved, turned and dropped at random as the ".lat" description (BEGIN
/// LATTICE 1.0) says, optionally smoothed by a separable filter. The
/// pattern is drawn by OpenGL into an off-screen target of the texture's
/// size, read back, filtered and uploaded with mipmaps, fixed to the world.
class LatTexture : public ProceduralTexture {
public:
    struct Jitter {
        int distribution = 0; // 0 constant, 1 normal, 2 uniform
        float offset = 0;
        float spread = 0;
    };
    struct LatticeElement {
        int rows = 10;
        int cols = 10;
        unsigned char color[4] = {51, 51, 178, 178};
        float probability = 1.0f;
        Jitter hJitter, vJitter, rJitter;
        int style = 1; // 0 line, 1 dot, 2 Gabor patch
        float angle = 0;
        float length = 0;
        float thickness = 0.1f;
        void Print() const;
    };
    static const int maxLattices = 10;

    LatTexture();
    ~LatTexture() override;

    int Load() override;
    void Init() override;
    int Save(const boost::filesystem::path& path) override;
    void CreateDefault() override;
    void Print() const override;
    void Draw(bool textured) override;
    void Display(Tcl_Interp*, float, float, char*) override {}
    void InitDims() override {}

    void BuildImage(int w, int h) override;
    double jitter(int distribution, double offset, double spread);
    void filter();
    void drawline(float x, float y, float rotation, LatticeElement* e);
    void drawdot(float x, float y, LatticeElement* e);
    void drawgabor(float x, float y, float rotation, LatticeElement* e);

    int getLatticeCount() const { return latticeCount; }
    const LatticeElement& getLattice(int i) const { return *lattices[i]; }
    int getFilterKind() const { return filterKind; }
    int getFilterWidth() const { return filterWidth; }
    /// Sets the filter and runs it on a given image (tests).
    void filterImage(unsigned char* pixels, int w, int h, int kind, int taps);

    static const char* const LatTextureNames[];
    static int& dotdisplaylist;

private:
    void clearElements() override;

    int filterKind;
    int filterWidth;
    int latticeCount;
    LatticeElement* lattices[maxLattices];
};

/// Fills a 33 x 33 RGBA patch with a cosine wave of wavelength size pixels
/// across the angle, under a Gaussian envelope of the ratio.
void gabor(float size, float angle, const unsigned char* color, float ratio, unsigned char (*patch)[33][4]);

#endif
