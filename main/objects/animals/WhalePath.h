#ifndef KYRX_OBJECTS_ANIMALS_WHALEPATH_H
#define KYRX_OBJECTS_ANIMALS_WHALEPATH_H

#include "engine/model/Object.h"

#include <array>
#include <vector>

class DrawStateScope;
class PosableStateBase;

/// The recorded track of a tagged whale: positions and attitude angles from
/// the scene description, drawn as a ribbon that follows the track and
/// twists with the animal, with the derivative of its pitch changes (the
/// wave signal) as a coloured band. A cursor marks one sample; "advance"
/// moves it, and each move finds the wavelength of most energy over the
/// five cycles after the cursor and shows their average cycle as a profile
/// beside it. The cursor's own pose ("cursor", under the object's pose)
/// follows the marked sample.
class WhalePath : public Object {
public:
    typedef std::array<float, 3> Vec3;
    static const int maxSamples = 100000;

    WhalePath();
    ~WhalePath() override;
    /// No file of its own: its track comes from its scene element; a save of
    /// the object is refused rather than writing a file that brings no track
    /// back.
    bool writesOwnFormat() const override { return false; }
    /// Registers "WhalePath" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// Reads the Position children (at most maxSamples) and prepares them.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// The Position children as they were read.
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void initializingLabel() override;

    /// Sets the samples as read (positions, roll, pitch, heading) and
    /// prepares them: pair means, attitude changes, ribbon and wave.
    void setSamples(const std::vector<Vec3>& positions, const std::vector<Vec3>& attitudes);
    /// Moves the cursor by n samples (kept on the track), analyses the
    /// wavelength there and moves the cursor pose.
    void advance(int n);
    /// The wavelength of most energy over five cycles from the cursor.
    void analyseWavelength();

    int getSampleCount() const { return count; }
    int getCursor() const { return cursor; }
    float getWavelength() const { return wavelength; }
    const float* getProfile() const { return profile; }
    const std::vector<float>& getWave() const { return wave; }
    const std::vector<float>& getPitch() const { return pitch; }
    const std::vector<float>& getRoll() const { return roll; }
    const Vec3& getUpperRight(int i) const { return upperRight[i]; }
    const Vec3& getUpperLeft(int i) const { return upperLeft[i]; }
    const Vec3& getLowerRight(int i) const { return lowerRight[i]; }
    Vec3 getPosition(int i) const { return {x[i], y[i], z[i]}; }
    PosableStateBase* getCursorPose() const { return cursorPose; }

private:
    void prepare();
    void drawProfile(DrawStateScope& state);

    // The samples as they were given; preparing them keeps half as many.
    std::vector<Vec3> givenPositions, givenAttitudes;
    std::vector<float> x, y, z, roll, pitch, heading, wave;
    std::vector<Vec3> right, up, down, upperRight, upperLeft, lowerRight, lowerLeft, waveTip, waveColour;
    int count;
    int cursor;
    float wavelength;
    float profile[100];
    PosableStateBase* cursorPose;
};

#endif
