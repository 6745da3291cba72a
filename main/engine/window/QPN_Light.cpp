/*
 * Keeps a window's light, material and fog values and sends them to OpenGL, with the light's
 * direction taken from a posable named "Light". Tcl subcommands, looked up in two word tables,
 * only store a value, mark it as changed and announce a scene change. The redraw that follows
 * calls Draw, which is where the values reach OpenGL in the window's own context. Init must have
 * run in that context first, as it switches the lighting on.
 */
#include "engine/window/QPN_Light.h"

#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/TranslatableState.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"

#include <GL/glew.h>

#include <cstring>
#include <string>

namespace {

void set4(float* to, float a, float b, float c, float d)
{
    to[0] = a;
    to[1] = b;
    to[2] = c;
    to[3] = d;
}

// %g prints at most six significant digits, so an answer can be rounded: the default ambient
// colour reads "0.1 0.1 0.1 1".
std::string format4(const float* v)
{
    return formatC("%g %g %g %g", v[0], v[1], v[2], v[3]);
}

} // namespace

// Makes no OpenGL call itself; the values wait for Init. The pose starts at the same (-1, -1, 1)
// as lightPosition, so the first light loaded agrees with it. The shininess of 128 is the highest
// that OpenGL accepts.
QPN_Light::QPN_Light(PosableStateBase* windowPose)
    : PosableStateUser(nullptr),
      lightPosition{-1, -1, 1, 0},
      shininess(128),
      fogStart(0),
      fogEnd(1),
      fogDensity(1),
      fogMode(GL_LINEAR),
      changed(false)
{
    posable = new TranslatableState(this, "Light");
    // Hangs the light's address below the window's, so that the light is reached through its
    // window. Either address may be missing, and the light then stays on its own.
    if (windowPose && windowPose->getAddress() && posable->getAddress())
        windowPose->getAddress()->addChild(posable->getAddress());
    posable->setPosition(-1, -1, 1, PoseMask::CurrentPosition);
    // Home gets the same place as the current position, so that sending the light home brings it
    // back to where it began.
    posable->setPosition(-1, -1, 1, PoseMask::Home | PoseMask::Position);
    set4(materialDiffuse, 1, 1, 1, 1);
    set4(materialSpecular, 0.5f, 0.5f, 0.5f, 1);
    set4(lightAmbient, 0.1f, 0.1f, 0.1f, 1);
    set4(lightDiffuse, 0.8f, 0.8f, 0.8f, 1);
    set4(lightSpecular, 0.8f, 0.8f, 0.8f, 1);
    set4(fogColor, 0, 0, 0, 0);
}

QPN_Light::~QPN_Light() = default;

// The fourth component of 0 tells OpenGL that this is a directional light: x, y and z give the
// direction towards it and distance plays no part. Without a posable the last direction stays in
// force.
void QPN_Light::copyDirection()
{
    if (!posable)
        return;
    const kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
    set4(lightPosition, static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), 0);
}

void QPN_Light::Init()
{
    // Fog is computed from the coordinate supplied with each vertex instead of from its depth, so
    // the geometry has to supply one.
    glFogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
    update();
    copyDirection();
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

// OpenGL transforms the position by the modelview matrix that is current at this call, so the
// matrix must be in place beforehand, and the light has to be loaded again whenever the view
// moves.
void QPN_Light::loadLight() const
{
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
}

// The light is loaded at every draw because the view may have moved; material and fog go out only
// after a change. update() loads the light too, hence the either-or.
void QPN_Light::Draw()
{
    copyDirection();
    if (changed)
        update();
    else
        loadLight();
}

// Needs the window's own context to be current, since the flag is cleared here and the values will
// not be sent again until the next change.
void QPN_Light::update()
{
    changed = false;
    glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
    loadLight();
    glFogi(GL_FOG_MODE, fogMode);
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    glFogf(GL_FOG_DENSITY, fogDensity);
}

// Which pose changed and how does not matter: the event leads to a redraw, and Draw reads the
// position afresh.
void QPN_Light::PoseChanged(PosableStateBase*, long)
{
    if (globalInputMediator)
        globalInputMediator->Trigger(Scene3D::sceneChangedEvent(), nullptr, nullptr);
}

// A subcommand may run while another window's context is current: the
// values reach OpenGL at the light's next Draw, in its own window.
void QPN_Light::valuesChanged()
{
    changed = true;
    PoseChanged(posable, 0);
}

const char* QPN_Light::usageText()
{
    return "sub commands:\n  ambient [r g b a]\n  diffuse [r g b a]\n  specular [r g b a]\n"
           "  fog mode [m]\n      start [s]\n      end [e]\n      density [d]\n      color [r g b a]";
}

// With no values it answers the colour, with four it sets it, and any other number is an error
// that leaves the colour alone. The values are stored as given, without clamping to 0..1.
int QPN_Light::colourWord(const CommandWords& w, float* colour)
{
    if (w.count() == 0)
        return w.answer(format4(colour));
    if (w.count() != 4)
        return w.error(usageText());
    set4(colour, static_cast<float>(w.real(1)), static_cast<float>(w.real(2)), static_cast<float>(w.real(3)),
         static_cast<float>(w.real(4)));
    valuesChanged();
    return w.answer("");
}

// The member to work on is a template argument, so one body serves fogStart, fogEnd and fogDensity
// alike.
template <float QPN_Light::*value>
int QPN_Light::fogValueWord(const CommandWords& w)
{
    if (w.count() == 0) return w.answer(formatC("%g", this->*value));
    if (w.count() != 1) return w.error(usageText());
    this->*value = static_cast<float>(w.real(1));
    valuesChanged();
    return w.answer("");
}

const CommandTable<QPN_Light>& QPN_Light::fogWords()
{
    // The fog's values (after fog): each answers with no value and is set by
    // one (the colour by four).
    using Words = const CommandWords&;
    static const CommandTable<QPN_Light> table{
        {"mode", 0, -1, "fog mode [m]",
         [](QPN_Light& l, Words w) {
             // The mode is read and set as OpenGL's own number: the default GL_LINEAR answers
             // 9729.
             if (w.count() == 0) return w.answer(formatC("%d", l.fogMode));
             if (w.count() != 1) return w.error(usageText());
             l.fogMode = w.integer(1);
             l.valuesChanged();
             return w.answer("");
         }},
        {"start", 0, -1, "fog start [s]", [](QPN_Light& l, Words w) { return l.fogValueWord<&QPN_Light::fogStart>(w); }},
        {"end", 0, -1, "fog end [e]", [](QPN_Light& l, Words w) { return l.fogValueWord<&QPN_Light::fogEnd>(w); }},
        {"density", 0, -1, "fog density [d]",
         [](QPN_Light& l, Words w) { return l.fogValueWord<&QPN_Light::fogDensity>(w); }},
        {"color", 0, -1, "fog color [r g b a]",
         [](QPN_Light& l, Words w) {
             if (w.count() == 0) return w.answer(format4(l.fogColor));
             if (w.count() == 4) {
                 set4(l.fogColor, static_cast<float>(w.real(1)), static_cast<float>(w.real(2)),
                      static_cast<float>(w.real(3)), static_cast<float>(w.real(4)));
             } else if (w.count() != 1) {
                 return w.error(usageText());
             }
             // One value changes nothing but is taken as a change.
             l.valuesChanged();
             return w.answer("");
         }},
    };
    return table;
}

// Evaluated during static initialisation, so the words are enrolled without any light having been
// made; the constant just carries the call.
[[maybe_unused]] const bool fogWordsListed = enrolWords("QPN_Light fog", &QPN_Light::fogWords);

int QPN_Light::fogWord(const CommandWords& w)
{
    // The search starts one word further on, past "fog" itself: in "fog start 5" the table looks
    // up "start" and its handler sees the single value 5. When run() finds no matching word it
    // answers false and the cases below decide.
    int code = TCL_OK;
    if (w.count() >= 1 && fogWords().run(*this, w.argc, w.argv, w.first + 1, w.interp, code))
        return code;
    // Any other value: read, it is empty; set, only a change.
    if (w.count() == 1) return w.answer("");
    if (w.count() == 2) {
        valuesChanged();
        return w.answer("");
    }
    return w.error(usageText());
}

const CommandTable<QPN_Light>& QPN_Light::lightWords()
{
    using Words = const CommandWords&;
    static const CommandTable<QPN_Light> table{
        {"ambient", 0, -1, "ambient [r g b a]", [](QPN_Light& l, Words w) { return l.colourWord(w, l.lightAmbient); }},
        {"diffuse", 0, -1, "diffuse [r g b a]", [](QPN_Light& l, Words w) { return l.colourWord(w, l.lightDiffuse); }},
        {"specular", 0, -1, "specular [r g b a]", [](QPN_Light& l, Words w) { return l.colourWord(w, l.lightSpecular); }},
        {"fog", 0, -1, "fog {mode [m] | start [s] | end [e] | density [d] | color [r g b a]}",
         [](QPN_Light& l, Words w) { return l.fogWord(w); }},
        {"listAttributes", 0, -1, "listAttributes",
         [](QPN_Light& l, Words w) { return l.PosableStateUser::perform(w.wordCount(), w.words(), w.interp); }},
    };
    return table;
}

[[maybe_unused]] const bool lightWordsListed = enrolWords("QPN_Light", &QPN_Light::lightWords);

// Answers with the handler's code when the first word is in the table. Everything else ends in the
// usage text as an error; the base class is reached only through listAttributes.
int QPN_Light::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (lightWords().run(*this, argc, argv, 0, interp, code))
        return code;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(usageText(), -1));
    return TCL_ERROR;
}
