#ifndef KYRX_ENGINE_MARKERDISC_H
#define KYRX_ENGINE_MARKERDISC_H

/// The animated ring pattern that marks an object's acoustic signature: a
/// flat, half-transparent disc in the x-y plane of the current frame whose
/// coloured rings ripple outward a little at every call of draw. Making one
/// makes an OpenGL texture, so a rendering context must be current.
class MarkerDisc {
public:
    static const int imageSize = 32;

    MarkerDisc(int segments, float radius);
    ~MarkerDisc();
    MarkerDisc(const MarkerDisc&) = delete;
    MarkerDisc& operator=(const MarkerDisc&) = delete;

    /// Advances the phase and draws the disc at the origin.
    void draw();

    int getCount() const { return count; }
    float getRadius() const { return radius; }
    float getPhase() const { return phase; }
    const float* getRimX() const { return rimX; }
    const float* getRimY() const { return rimY; }
    /// The texel at a row (centre 0 to rim 31) and column: red, green,
    /// blue, alpha.
    const unsigned char* texel(int row, int column) const { return image[row][column]; }

    /// The phase after a step from the given one.
    static float nextPhase(float phase);

private:
    void initTex();

    float* rimX;
    float* rimY;
    int count;
    float radius;
    unsigned char image[imageSize][imageSize][4];
    unsigned texture;
    float phase;
};

#endif
