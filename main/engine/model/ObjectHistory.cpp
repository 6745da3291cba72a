#include "engine/model/ObjectHistory.h"

#include "engine/event/InputMediator.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CLocale.h"
#include "utilities/SmallMaths.h"

#include <tcl.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

ObjectHistory::ObjectHistory(Object* owner)
    : object(owner), timeOffset(0.0), visible(false),
      startShow(0.0), endShow(0.0),
      startHighlight(0.0), endHighlight(0.0)
{
    color[0] = color[1] = color[2] = color[3] = 1.0f;
    highlightColor[0] = highlightColor[1] = highlightColor[2] = highlightColor[3] = 1.0f;
}

void ObjectHistory::insert(double time, double x, double y, double z, const OrientationInfo& orientation,
                           float aboveGround)
{
    Sample& sample = samples[time];
    sample.position = kyrx::Point<double>(x, y, z);
    sample.orientation = orientation;
    sample.aboveGround = aboveGround;
}

bool ObjectHistory::getPositionOrientation(double time, kyrx::Point<double>& position,
                                           OrientationInfo& orientation, float& aboveGround) const
{
    if (samples.empty()) return false;
    auto later = samples.upper_bound(time);
    if (later == samples.begin() || later == samples.end() || std::isnan(time)) {
        const Sample& nearest = (later == samples.begin()) ? later->second : std::prev(samples.end())->second;
        position = nearest.position;
        orientation = nearest.orientation;
        aboveGround = nearest.aboveGround;
        return true;
    }
    auto earlier = std::prev(later);
    double span = later->first - earlier->first;
    double f = span > 0.0 ? (time - earlier->first) / span : 0.0;
    for (int i = 0; i < 3; ++i)
        position[i] = earlier->second.position[i] + f * (later->second.position[i] - earlier->second.position[i]);
    orientation = earlier->second.orientation;
    aboveGround = earlier->second.aboveGround;
    return true;
}

double ObjectHistory::getStartTime() const
{
    return samples.empty() ? std::numeric_limits<double>::quiet_NaN() : samples.begin()->first;
}

double ObjectHistory::getEndTime() const
{
    return samples.empty() ? std::numeric_limits<double>::quiet_NaN() : samples.rbegin()->first;
}

void ObjectHistory::setColor(const float rgb[3])
{
    for (int i = 0; i < 3; ++i) color[i] = rgb[i];
}

void ObjectHistory::setHighlightColor(const float rgb[3])
{
    for (int i = 0; i < 3; ++i) highlightColor[i] = rgb[i];
}

int ObjectHistory::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    Tcl_ResetResult(interp);
    if (argc < 1 || !argv || !argv[0]) return TCL_ERROR;
    const char* word = argv[0];
    bool changed = false;
    CLocaleScope scope;
    std::ostringstream out;
    double* offset = nullptr;
    if (std::strcmp(word, "visible") == 0) {
        if (argc == 2) {
            visible = isTrue(argv[1]);
            changed = true;
        }
        out << (visible ? 1 : 0);
    } else if (std::strcmp(word, "start") == 0) {
        offset = &startShow;
    } else if (std::strcmp(word, "end") == 0) {
        offset = &endShow;
    } else if (std::strcmp(word, "timeOffset") == 0) {
        offset = &timeOffset;
        if (argc == 2 && object && object->getParent()) object->getParent()->setBBoxStale();
    } else if (std::strcmp(word, "color") == 0 || std::strcmp(word, "highlightColor") == 0) {
        float* rgba = (word[0] == 'c') ? color : highlightColor;
        if (argc == 5) {
            for (int i = 0; i < 4; ++i) rgba[i] = static_cast<float>(std::atof(argv[i + 1]));
            changed = true;
        }
        out << rgba[0] << ", " << rgba[1] << ", " << rgba[2] << ", " << rgba[3];
    } else {
        return TCL_ERROR;
    }
    if (offset) {
        if (argc == 2) {
            *offset = std::atof(argv[1]);
            changed = true;
        }
        out << *offset;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(out.str().c_str(), -1));
    if (changed && globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
    return TCL_OK;
}

void ObjectHistory::Draw(double time, float, Window3D*)
{
    if (!visible || samples.size() < 2) return;
    time += timeOffset;
    glDisable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    for (const auto& entry : samples) {
        double dt = entry.first - time;
        if ((startShow != 0.0 && dt < startShow) || (endShow != 0.0 && dt > endShow)) continue;
        bool lit = dt >= startHighlight && dt <= endHighlight && startHighlight < endHighlight;
        glColor4fv(lit ? highlightColor : color);
        glVertex3d(entry.second.position[0], entry.second.position[1], entry.second.position[2]);
    }
    glEnd();
    glEnable(GL_LIGHTING);
}

void ObjectHistory::getHtmlInfo(std::stringstream& out, short level)
{
    CLocaleScope scope;
    out << "<h" << level << ">History:</h" << level << ">" << samples.size() << " samples";
    if (!samples.empty()) {
        out.precision(15);
        out << " from " << getStartTime() << " to " << getEndTime();
    }
    out << "<br>";
}
