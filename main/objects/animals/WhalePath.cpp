// The whale track: reading and preparing the samples (pair means, attitude
// changes, the ribbon and the wave signal), the wavelength analysis at the
// cursor, the Tcl word "advance" and the drawing.
#include "objects/animals/WhalePath.h"

#include "kyrx/XmlBase.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "objects/glyphs/Solids.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/Pk_Matrix4.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Up to three numbers of an attribute into v (the rest kept).
void readThree(const XmlAttribute& a, WhalePath::Vec3& v)
{
    std::istringstream in(a.Value());
    // The classic locale keeps the decimal point a point, whatever locale the program runs in.
    in.imbue(std::locale::classic());
    // Running out of text ends the loop and leaves the remaining components alone, so "4 5"
    // changes only the first two.
    for (float& f : v)
        if (!(in >> f)) break;
}

} // namespace

// The cursor starts at 590 before there are samples and setSamples doesn't move it, so code that
// indexes by it must first check it against count.
WhalePath::WhalePath()
    : Object(1, 0x201), count(0), cursor(590), wavelength(0), profile{}, cursorPose(nullptr)
{
    cursorPose = new ObjectPoseState(this, "cursor", OrientationInfo::YawPitchRoll);
}

WhalePath::~WhalePath() { delete cursorPose; }

void WhalePath::registerType() { ObjectType<WhalePath>::registerAs("WhalePath", "", defaultContextMenu); }

ObjectRegistrationEntry* WhalePath::getRegistrationEntry() { return ObjectType<WhalePath>::entry(); }

void WhalePath::initializingLabel()
{
    DottedAddress* home = getAddress();
    DottedAddress* node = cursorPose ? cursorPose->getAddress() : nullptr;
    // The parent check lets this run again without adding the cursor's address a second time.
    if (home && node && node->getParent() != home) home->addChild(node);
}

Object* WhalePath::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    if (!Object::LoadXML(node, dir, file)) return nullptr;
    if (!node) return this;
    std::vector<Vec3> positions, attitudes;
    // Declared outside the loop so that a Position lacking an attribute, or giving fewer than
    // three numbers, inherits the values of the one before; the first one inherits zeros.
    Vec3 position{0, 0, 0}, attitude{0, 0, 0};
    for (XmlNode p = node.GetFirstNode("Position"); p && positions.size() < maxSamples; p = p.Next("Position")) {
        if (XmlAttribute a = p.GetFirstAttribute("position")) readThree(a, position);
        if (XmlAttribute a = p.GetFirstAttribute("orientation")) readThree(a, attitude);
        positions.push_back(position);
        attitudes.push_back(attitude);
    }
    setSamples(positions, attitudes);
    return this;
}

void WhalePath::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    // Writes the raw samples, not the prepared ones: loading prepares again, so saving prepared
    // data would halve the track on each round trip.
    for (std::size_t i = 0; i < givenPositions.size(); ++i) {
        XmlElement& sample = element.add("Position");
        sample.setNumbers("position", givenPositions[i].data(), 3);
        sample.setNumbers("orientation", givenAttitudes[i].data(), 3);
    }
}

void WhalePath::setSamples(const std::vector<Vec3>& positions, const std::vector<Vec3>& attitudes)
{
    // The shorter list decides the length, so each sample kept has both a position and an
    // attitude.
    const std::size_t n = std::min(std::min(positions.size(), attitudes.size()), std::size_t(maxSamples));
    givenPositions.assign(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(n));
    givenAttitudes.assign(attitudes.begin(), attitudes.begin() + static_cast<std::ptrdiff_t>(n));
    x.resize(n), y.resize(n), z.resize(n), roll.resize(n), pitch.resize(n), heading.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = positions[i][0], y[i] = positions[i][1], z[i] = positions[i][2];
        roll[i] = attitudes[i][0], pitch[i] = attitudes[i][1], heading[i] = attitudes[i][2];
    }
    count = static_cast<int>(n);
    prepare();
}

// Works in place on the arrays setSamples has just filled: it halves them and turns pitch and roll
// from angles into changes. It must therefore run once per filling; a second run would halve the
// track again.
void WhalePath::prepare()
{
    // Integer division drops an odd last sample: 7 raw samples give 3.
    const int n = count / 2;
    for (std::vector<float>* s : {&x, &y, &z, &roll, &pitch, &heading}) {
        std::vector<float>& v = *s;
        // Safe in place, because the pair read at 2k and 2k + 1 is never behind the element
        // written at k.
        for (int k = 0; k < n; ++k) v[k] = (v[2 * k] + v[2 * k + 1]) / 2;
        v.resize(n);
    }
    count = n;
    // The loops below stop before the last sample, so its ribbon entries stay zero, and the
    // drawing must leave them out.
    for (std::vector<Vec3>* s : {&right, &up, &down, &upperRight, &upperLeft, &lowerRight, &lowerLeft, &waveTip,
                                 &waveColour})
        s->assign(n, Vec3{0, 0, 0});
    wave.assign(n, 0.0f);
    if (n == 0) return;
    float oldForward[3] = {1, 0, 0}, oldRight[3] = {0, 0, 1};
    for (int i = 0; i + 1 < n; ++i) {
        Pk_Matrix4 identity, ry, rx, rz;
        identity.SetIdentity();
        // In the animal's own axes y is forward, x right and z up, hence roll about y, pitch about
        // x and heading about z.
        ry.SetRotation(roll[i], 'y');
        rx.SetRotation(-pitch[i], 'x');
        rz.SetRotation(-heading[i], 'z');
        const Pk_Matrix4 m = identity * ry * rx * rz;
        const float f0[4] = {0, 1, 0, 0}, r0[4] = {1, 0, 0, 0}, u0[4] = {0, 0, 1, 0};
        float f[4], r[4], u[4];
        m.VecMultMat(f0, f);
        m.VecMultMat(r0, r);
        m.VecMultMat(u0, u);
        // a and b are the previous forward axis measured along the new forward and up axes, so
        // their arc tangent is the pitch change since the previous sample.
        const float a = dot3(f, oldForward), b = dot3(u, oldForward), d = dot3(r, oldRight);
        float theta = std::atan2(b, a), phi = std::atan2(b, d);
        if (theta > 3.0f) {
            std::ostringstream text;
            text << "forward " << f[0] << " " << f[1] << " " << f[2] << "\n"
                 << "oldforward " << oldForward[0] << " " << oldForward[1] << " " << oldForward[2] << "\n"
                 << "THETA " << theta << " " << a << " " << b << "\n";
            reportDebug(text.str());
        }
        right[i] = {r[0], r[1], r[2]};
        up[i] = {u[0], u[1], u[2]};
        down[i] = {-u[0], -u[1], -u[2]};
        // Replaced only after the products above, which need the previous sample's axes.
        std::copy(f, f + 3, oldForward);
        std::copy(r, r + 3, oldRight);
        // A pitch change beyond 0.2 rad, about 11.5 degrees, counts as a jump and becomes 0: a
        // step of 5 degrees stays, one of 25 is dropped.
        if (theta > 0.2f || theta < -0.2f) theta = 0;
        // Overwriting the angle is possible here because this sample's matrix is built and later
        // samples don't read it. From now on pitch holds degrees of change per sample.
        pitch[i] = theta * 180 / 3.14159f;
        if (phi > 0.3f || phi < -0.3f) phi = 0;
        roll[i] = phi * 180 / 3.14159f;
    }
    // The loop didn't reach the last sample, which still holds raw angles; they must not enter the
    // wave as changes.
    pitch[n - 1] = roll[n - 1] = 0;
    // Central difference of the pitch changes: neighbours of 1 and 5 degrees give 2. The first and
    // last samples keep 0.
    for (int i = 1; i + 1 < n; ++i) wave[i] = (pitch[i + 1] - pitch[i - 1]) / 2;
    for (int i = 0; i + 1 < n; ++i) {
        const Vec3 p{x[i], y[i], z[i]};
        for (int k = 0; k < 3; ++k) {
            // The ribbon reaches 2 units to either side and is 0.4 thick. A level sample at x = 1
            // whose right axis is +x gets edges at 3 and -1.
            upperRight[i][k] = p[k] + 2.0f * right[i][k];
            upperLeft[i][k] = p[k] - 2.0f * right[i][k];
            lowerRight[i][k] = upperRight[i][k] - 0.4f * up[i][k];
            lowerLeft[i][k] = upperLeft[i][k] - 0.4f * up[i][k];
            waveTip[i][k] = p[k] + 0.7f * wave[i] * up[i][k];
        }
        waveColour[i] = wave[i] > 0 ? Vec3{1, 0.3f, 0} : Vec3{0, 1, 1};
    }
}

// Folds five successive cycles onto each other for each trial length from 6 to 20.5 samples. At
// the true period the cycles add up in phase, at others they partly cancel, so the largest energy
// marks the wavelength. If no trial has energy, the previous wavelength stays while the profile is
// cleared.
void WhalePath::analyseWavelength()
{
    std::fill(profile, profile + 100, 0.0f);
    float best = 0;
    for (int k = 0; k < 30; ++k) {
        const float length = 6.0f + 0.5f * k;
        float sum[100] = {};
        for (int j = 0; j < 5; ++j) {
            // The half rounds each cycle's start to the nearest sample. From cursor 600 with
            // length 6.5, the first cycle covers 600 to 606 and the second 607 to 612.
            const float s = cursor + j * length + 0.5f, e = s + length;
            // Only samples of the track count: the cycles stop at its end.
            for (int i = static_cast<int>(s), m = 0; i < static_cast<int>(e) && m < 100; ++i, ++m)
                if (i >= 0 && i < count) sum[m] += wave[i];
        }
        float energy = 0;
        for (float v : sum) energy += std::fabs(v);
        // Per sample, so that long cycles don't win merely by summing more terms.
        energy /= length;
        if (energy > best) {
            best = energy;
            wavelength = length;
            // Trial lengths only grow, so a later winner overwrites every entry an earlier one
            // wrote.
            for (int m = 0; m < length && m < 100; ++m) profile[m] = sum[m] / 5;
        }
    }
    std::ostringstream text;
    text << "Wavelength = " << wavelength << " Energy " << best;
    reportNotice(text.str());
}

void WhalePath::advance(int n)
{
    // The cursor stays on the track (at 0 while it has no samples).
    cursor = std::max(0, std::min(cursor + n, count - 1));
    analyseWavelength();
    // False on an empty track, where the cursor is 0 and there is no sample to read.
    if (cursorPose && cursor < count) {
        cursorPose->AccumulateNotifications();
        cursorPose->setPosition(x[cursor], y[cursor], z[cursor], PoseMask::CurrentPosition);
        OrientationInfo o;
        o.type = OrientationInfo::YawPitchRoll;
        o.axis = kyrx::Point<double>(pitch[cursor], heading[cursor], roll[cursor]);
        cursorPose->setOrientation(o, PoseMask::CurrentOrientation);
        cursorPose->FlushNotifications();
    }
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

namespace {

int advanceWord(WhalePath& w, const CommandWords& words)
{
    // Without a number the cursor moves 10 samples; a negative number moves it back.
    w.advance(words.count() >= 1 ? words.integer(1) : 10);
    return words.answer("");
}

const CommandTable<WhalePath>& whaleWords()
{
    // Built on the first call, so its users don't depend on the order of static initialisation.
    static const CommandTable<WhalePath> words{{"advance", 0, -1, "usage: advance [<steps>]", advanceWord}};
    return words;
}

// The variable exists for its initialiser, which enrols the words at program start.
[[maybe_unused]] const bool whaleWordsListed = enrolWords("WhalePath", &whaleWords);

} // namespace

int WhalePath::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The whale's own words come first; a word they don't handle goes on to Object.
    if (whaleWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int WhalePath::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, whaleWords().list().c_str(), (char*)nullptr);
    return Object::list(interp);
}

void WhalePath::drawProfile(DrawStateScope& state)
{
    glColor3f(0.7f, 0.9f, 0.7f);
    state.disable(GL_LIGHTING);
    glBegin(GL_TRIANGLE_STRIP);
    // Draws in the caller's matrix: 4 units along x per sample, and 5 units of height per unit of
    // signal above a base at -10. Sample 3 with a value of 0.4 stands at x = 18 and reaches z =
    // -8.
    for (int m = 0; m < wavelength && m < 100; ++m) {
        glVertex3f(4.0f * m + 6, 0, -10);
        glVertex3f(4.0f * m + 6, 0, 5 * profile[m] - 10);
    }
    glEnd();
    state.enable(GL_LIGHTING);
}

void WhalePath::DrawLowRes(float, const DrawContext& context)
{
    const int n = count;
    if (n == 0) return;
    // The colours, the lighting switch, the emission and the shading set
    // here stay with the whale.
    DrawStateScope state(context);
    state.colour(1, 1, 0);
    // A short track can end before the cursor's starting place; the marker then stays hidden until
    // advance brings the cursor back onto the track.
    if (cursor >= 0 && cursor < n) {
        glPushMatrix();
        glTranslatef(x[cursor], y[cursor], z[cursor]);
        solids::sphere(1.5, 12, 12);
        glRotatef(-static_cast<float>(context.heading()), 0, 0, 1);
        drawProfile(state);
        glPopMatrix();
    }
    const float black[4] = {0, 0, 0, 0};
    state.material(GL_FRONT, GL_EMISSION, black);
    // Flat shading gives each triangle a single vertex's colour, so the alternating greys below
    // show as separate bands along the ribbon instead of blending.
    state.shadeModel(GL_FLAT);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3f(x[i], y[i], z[i]);
    glEnd();
    state.enable(GL_LIGHTING);
    // Each face is a strip between two edges of the ribbon; the references avoid copying the
    // arrays.
    struct Face {
        const std::vector<Vec3>& normal;
        const std::vector<Vec3>& a;
        const std::vector<Vec3>& b;
    } faces[] = {{up, upperRight, upperLeft},
                 {down, lowerRight, lowerLeft},
                 {right, upperRight, lowerRight},
                 {right, upperLeft, lowerLeft}};
    for (const Face& face : faces) {
        glBegin(GL_TRIANGLE_STRIP);
        // Stops before the last sample, whose zero entries would pull the strip to the origin.
        for (int i = 0; i + 1 < n; ++i) {
            const float grey = i % 2 ? 0.8f : 0.7f;
            glColor3f(grey, grey, grey);
            glNormal3fv(face.normal[i].data());
            glVertex3fv(face.a[i].data());
            glVertex3fv(face.b[i].data());
        }
        glEnd();
    }
    state.disable(GL_LIGHTING);
    // Smooth again, so the band fades from black on the track to its colour at the wave's tip.
    state.shadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i + 1 < n; ++i) {
        glColor3f(0, 0, 0);
        glNormal3fv(right[i].data());
        glVertex3f(x[i], y[i], z[i]);
        glColor3fv(waveColour[i].data());
        glVertex3fv(waveTip[i].data());
    }
    glEnd();
}
