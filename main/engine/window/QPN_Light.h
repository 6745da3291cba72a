#ifndef KYRX_ENGINE_QPN_LIGHT_H
#define KYRX_ENGINE_QPN_LIGHT_H

#include "engine/pose/PosableStateUser.h"
#include "utilities/CommandTable.h"

/// The light of one 3-D window: OpenGL light 0, the front material and the
/// fog of the window's context. Light 0 is directional (w 0), shining from
/// the position of its pose "Light", which starts at (-1, -1, 1): from above,
/// behind a viewer who looks north. The pose is filed under the window's
/// view pose, so scripts move the light like any pose and set its colours
/// and fog through the pose's subcommands.
class QPN_Light : public PosableStateUser {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<QPN_Light>& lightWords();
    /// The fog's values, the words after fog.
    static const CommandTable<QPN_Light>& fogWords();

    /// With a window pose, the light's pose is filed under its address.
    explicit QPN_Light(PosableStateBase* windowPose = nullptr);
    ~QPN_Light() override;

    /// ambient|diffuse|specular [r g b a], fog mode|start|end|density [v],
    /// fog color [r g b a].
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    /// Any change of the light's pose redraws the windows.
    void PoseChanged(PosableStateBase* pose, long mask) override;

    /// Once the window's context exists: explicit fog coordinates, all
    /// values loaded, smooth shading, lighting and light 0 on.
    void Init();
    /// On every drawing pass: loads light 0's position and colours (and
    /// whatever a subcommand changed since the last pass).
    void Draw();
    /// Loads the front material, light 0 and the fog.
    void update();

    const float* getLightPosition() const { return lightPosition; }
    const float* getAmbient() const { return lightAmbient; }
    const float* getDiffuse() const { return lightDiffuse; }
    const float* getSpecular() const { return lightSpecular; }
    const float* getFogColor() const { return fogColor; }
    float getFogStart() const { return fogStart; }
    float getFogEnd() const { return fogEnd; }
    float getFogDensity() const { return fogDensity; }
    int getFogMode() const { return fogMode; }

    /// The usage text of the subcommands.
    static const char* usageText();

private:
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
    /// A subcommand changed a value: the next Draw loads everything in the
    /// window's own context.
    bool changed;

    void copyDirection();
    void loadLight() const;
    int colourWord(const CommandWords& words, float* colour);
    int fogWord(const CommandWords& words);
    template <float QPN_Light::*value>
    int fogValueWord(const CommandWords& words);
    void valuesChanged();
};

#endif
