#ifndef KYRX_ENGINE_PK_SLIDER3_H
#define KYRX_ENGINE_PK_SLIDER3_H

/// A three-dimensional ring slider: a flat notched ring in the x-z plane
/// with a pointer riding on it. The pointer stands at the azimuth velocity
/// on the ring, and the azimuth advances over time at a rate proportional to
/// it, like a steering wheel: turned to one side it keeps turning until it
/// is brought back. The slider has no input handling of its own; its owner
/// turns mouse motion into calls of the setters.
class Pk_Slider3 {
public:
    /// Position and rotations (degrees, about x, y and z) of the ring; its
    /// radius; whether a cone marks the centre.
    Pk_Slider3(float x, float y, float z, float rx, float ry, float rz, float radius, bool cone);

    void SetRingColor(float r, float g, float b);
    void SetNotchColor(float r, float g, float b);
    void SetInactiveColor(short r, short g, short b);
    void SetHighlightColor(short r, short g, short b);
    void HighlightOn() { highlight = 1; }
    void HighlightOff() { highlight = 0; }
    int isHighlighted() const { return highlight; }

    void setAzimuth(float a) { azimuth = a; }
    float getAzimuth() const { return azimuth; }
    /// Back to rest: the velocity (not the azimuth) becomes 0.
    void resetAzimuth() { azimuthVelocity = 0; }
    /// Subtracts delta from the azimuth velocity.
    void setAzimuthVel(float delta) { azimuthVelocity -= delta; }
    float getAzimuthVel() const { return azimuthVelocity; }
    /// Advances the azimuth by the last frame's duration and answers it.
    float updateAzimuth();
    /// The same step for a frame of that many milliseconds.
    float advanceAzimuth(double milliseconds);

    /// Draws the ring and the pointer into the current OpenGL context.
    void Draw();

private:
    float position[3];
    float rotation[3];
    float radius;
    bool cone;
    float ringColor[3];
    float notchColor[3];
    short inactiveColor[3];
    short highlightColor[3];
    int highlight;
    float azimuth;
    float azimuthVelocity;
    float ringX[73], ringZ[73];
};

#endif
