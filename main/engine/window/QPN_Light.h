#ifndef KYRX_ENGINE_QPN_LIGHT_H
#define KYRX_ENGINE_QPN_LIGHT_H

/// The light of one 3-D window: OpenGL light 0, the front material and the
/// fog of the window's context. Light 0 is directional (w 0), shining from
/// its direction, which starts at (-1, -1, 1): from above, behind a viewer
/// who looks north. The view transform lives on the projection matrix, so
/// the light keeps its direction in the scene while the view turns.
class QPN_Light {
public:
    QPN_Light();

    /// Once the window's context exists: explicit fog coordinates, all
    /// values loaded, smooth shading, lighting and light 0 on.
    void Init();
    /// On every drawing pass: loads light 0's position and colours.
    void Draw();
    /// Loads the front material, light 0 and the fog.
    void update();

private:
    float direction[3];
    float lightPosition[4];
    float shininess;
    float materialDiffuse[4];
    float materialSpecular[4];
    float lightAmbient[4];
    float lightDiffuse[4];
    float lightSpecular[4];
    float fogColor[4];
    float fogStart;
    float fogEnd;
    float fogDensity;
    int fogMode;

    void copyDirection();
    void loadLight() const;
};

#endif
