#ifndef KYRX_ENGINE_PK_SLIDER3_H
#define KYRX_ENGINE_PK_SLIDER3_H

class Pk_Pointer;

/// A three-dimensional ring slider: a flat notched ring band in the x-z
/// plane with a double-headed pointer riding on it and, optionally, a cone
/// at its centre. The pointer stands at the azimuth velocity on the ring,
/// and the azimuth advances over time at a rate proportional to it, like a
/// steering wheel: turned to one side it keeps turning until it is brought
/// back. The elevation moves by relative drags within -30 to 90 degrees.
/// The slider has no input handling of its own; its owner turns mouse
/// motion into calls of the setters.
///
/// Draw pushes the two identifiers as selection names and pops one name
/// fewer than it pushes: the pointer hits as (first, second, 2), the ring
/// as (first, second), or with the cone as (first, second, 3); on return
/// the first identifier (with the cone both) is still on the name stack,
/// for the owner to pop.
class Pk_Slider3 {
public:
    /// Position and rotations (degrees, about x, y and z) of the ring; its
    /// radius, also the pointer's size; whether a cone marks the centre.
    Pk_Slider3(float x, float y, float z, float rx, float ry, float rz, float radius, bool cone);
    ~Pk_Slider3();
    Pk_Slider3(const Pk_Slider3&) = delete;
    Pk_Slider3& operator=(const Pk_Slider3&) = delete;

    void setRingColor(float r, float g, float b);
    void setRingNotchColor(float r, float g, float b);
    /// Colours of the pointer; the low byte of each component is used.
    void SetInactiveColor(short r, short g, short b);
    void SetHighlightColor(short r, short g, short b);
    void HighlightOn() { highlight = 1; }
    void HighlightOff() { highlight = 0; }
    int isHighlighted() const { return highlight; }
    void setIdentifier(short first, short second);

    /// Moves the elevation by delta × -0.5, kept within -30 to 90; answers it.
    float getElevation(float delta);
    float getCurrentElevation() const { return elevation; }
    /// Stores the elevation as it is, without clamping.
    void setElevation(float e) { elevation = e; }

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

    /// Draws the slider into the current OpenGL context.
    void Draw();
    /// Rebuilds the ring's points and normals from the radius.
    void CalculateAngles();

    const float (&getRingPoint(int k) const)[3] { return ringPoints[k]; }

private:
    float ringPoints[73][3];
    float ringNormals[73][3];
    int highlight;
    float elevation;
    short firstIdentifier;
    short secondIdentifier;
    float position[3];
    float rotation[3];
    float radius;
    Pk_Pointer* pointer;
    short inactiveColor[3];
    short highlightColor[3];
    float ringColor[3];
    float notchColor[3];
    float azimuth;
    float azimuthVelocity;
    float velocityFactor;
    bool cone;
};

#endif
