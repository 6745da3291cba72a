/*
 * Puts an X3D model into the scene as an object that can be placed, drawn and asked for its point
 * size. Load reads the file into the model, then takes position and projection from a UTM
 * GeoLocation, and last registers the label. The point size set by the Tcl word or the setter
 * takes effect at the next DrawLowRes.
 */
#include "objects/models/X3D.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/ObjectPoseState.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/Report.h"
#include "kyrx/XmlParseError.h"
#include "kyrx/x3d/X3DGeoLocation.h"

#include <GL/gl.h>

#include <cstdlib>
#include <sstream>

namespace {

int pointSizeWord(X3D& x, const CommandWords& w)
{
    // Only a single argument sets the size; with none or several the current size is just
    // answered.
    if (w.count() == 1) {
        double value = 0.0;
        if (Tcl_GetDouble(w.interp, w[1], &value) != TCL_OK) return TCL_ERROR;
        x.setPointSize(static_cast<float>(value));
    }
    // Nine significant digits identify a float exactly, so 0.1 is answered as 0.100000001.
    return w.answer(formatC("%.9g", static_cast<double>(x.getPointSize())));
}

const CommandTable<X3D>& words()
{
    static const CommandTable<X3D> table{{"pointSize", 0, -1, "usage: pointSize [size]", pointSizeWord}};
    return table;
}

// Its initialiser enrols the words at program start; the value itself is not needed.
[[maybe_unused]] const bool wordsListed = enrolWords("X3D", &words);

} // namespace

X3D::X3D() : Object(1, 513), pointSize(1.0f)
{
    ObjectPoseState* pose = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
    pose->ignoreHeightExaggeration(true);
    setPosable(pose);
}

X3D::~X3D() = default;

void X3D::registerType() { ObjectType<X3D>::registerAs("X3D", "x3d", defaultContextMenu); }

ObjectRegistrationEntry* X3D::getRegistrationEntry() { return ObjectType<X3D>::entry(); }

int X3D::Load()
{
    // The label is set before reading, so a failed load leaves it set as well.
    SetLabel(filename.filename().string());
    try {
        if (!model.Load(filename)) {
            reportError("Could not load X3D file " + filename.string() + ": it has no X3D element.");
            return 1;
        }
    } catch (const kyrx::xml::ParseError& e) {
        reportError("Could not load X3D file " + filename.string() + ": " + e.Describe());
        return 1;
    } catch (const std::exception& e) {
        reportError("Could not load X3D file " + filename.string() + ": " + e.what());
        return 1;
    }
    placeByGeoLocation();
    registerLabel();
    return 0;
}

void X3D::placeByGeoLocation()
{
    // The cast gives null both for a model without a geo node and for another kind of node.
    const kyrx::X3DGeoLocation* geo = dynamic_cast<const kyrx::X3DGeoLocation*>(model.GetGeoNode().get());
    if (!geo) return;
    bool utm = false, south = false;
    int zone = 0;
    // The words may come in any order. "Z19" gives zone 19; without a zone word, zone stays 0.
    for (const std::string& word : geo->getGeoSystem()) {
        if (word == "UTM") utm = true;
        if (word == "S") south = true;
        if (word.size() > 1 && word[0] == 'Z') zone = std::atoi(word.c_str() + 1);
    }
    if (!utm) return;
    const kyrx::Vector<double, 3>& at = geo->getGeoCoords();
    // The position is taken before the zone is checked, so a UTM model without a usable zone is
    // still moved.
    SetPosition(at[0], at[1], at[2]);
    if (zone < 1 || zone > 60) {
        reportWarning(formatC("X3D GeoLocation of %s names no UTM zone between 1 and 60 (zone %d): no projection taken.",
                              filename.filename().string().c_str(), zone));
        return;
    }
    setUTMProjection(zone, !south);
}

void X3D::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    state.pointSize(pointSize);
    glPushMatrix();
    // The quarter turn takes y to z and z to -y: (1, 2, 3) is drawn at (1, -3, 2).
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    model.Draw();
    glPopMatrix();
}

int X3D::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // A true result means the word was handled here, with its outcome in code; other words go to
    // the base class.
    if (words().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

void X3D::getHtmlInfo(std::stringstream& html, short level)
{
    std::ostringstream size;
    // The classic locale keeps the decimal sign a point. At the default six digits 0.1 shows as
    // 0.1, unlike the Tcl answer.
    size.imbue(std::locale::classic());
    size << pointSize;
    html << "<h" << level << ">X3D</h" << level << "><form action=\"/command/ky/tellObject/" << GetId()
         << "/pointSize/value\">Point Size:<input type=\"text\" name=\"value\" value=\"" << size.str()
         << "\"/><input type=\"submit\" value=\"Modify\"/></form><br>";
    Object::getHtmlInfo(html, level);
}
