#ifndef KYRX_OBJECTS_MODELS_X3D_H
#define KYRX_OBJECTS_MODELS_X3D_H

#include "engine/model/Object.h"
#include "kyrx/x3d/X3D.h"

/// A model from an X3D file (extension "x3d") in the scene: drawn in its
/// own frame turned upright (the file's y up becomes the scene's z up),
/// with a settable point size for point geometry. A model placed by a
/// GeoLocation in UTM coordinates gives the object that UTM projection and
/// its position.
class X3D : public Object {
public:
    X3D();
    ~X3D() override;

    /// Registers the type "X3D" (extension "x3d"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Loads the model of the file name; 0, or 1 with a message.
    int Load() override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    void getHtmlInfo(std::stringstream& html, short level) override;

    float getPointSize() const { return pointSize; }
    void setPointSize(float size) { pointSize = size; }
    const kyrx::X3D& getModel() const { return model; }

private:
    /// Takes the UTM placement of the model's GeoLocation, if it has one.
    void placeByGeoLocation();

    kyrx::X3D model;
    float pointSize;
};

#endif
