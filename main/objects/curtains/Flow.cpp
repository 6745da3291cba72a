// Drogue tracks replayed from a scene's netCDF file: the element and the
// data layout, the colour groups, the window of time steps kept in memory
// and the trails drawn through colour ramps that follow the scene time.
#include "objects/curtains/Flow.h"

#include "engine/clock/SceneClock.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "objects/netcdf/NetCDFSceneData.h"
#include "utilities/Report.h"

#include "kyrx/Exception.h"
#include "kyrx/FromText.h"
#include "kyrx/PhysicalMemory.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/TimeUnits.h"

#include <GL/glew.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// A colour attribute; what cannot be read is skipped (the components read
// before the fault keep their new values).
void readColor(const Object::XmlNode& node, const char* name, kyrx::Color& color)
{
    // When the attribute is absent, the colour keeps the value it had.
    if (XmlAttribute a = node.GetFirstAttribute(name)) {
        try {
            a.GetValue(color);
        } catch (const std::exception&) {
        }
    }
}

// A missing attribute gives the fallback silently, while one that cannot be read gives it with a
// warning.
template <class T>
T numberAttribute(const Object::XmlNode& node, const char* name, T fallback)
{
    if (XmlAttribute a = node.GetFirstAttribute(name)) {
        try {
            return a.Value<T>();
        } catch (const std::exception&) {
            ReportLine(Severity::Warning) << "Flow: " << name << "=\"" << a.Value() << "\" is not " << kyrx::NumberKind<T>();
        }
    }
    return fallback;
}

} // namespace

// A display list of 0 means that the group has not been drawn yet. DrawLowRes then makes the list
// and fills the texture for the first time.
Flow::ColorGroup::ColorGroup() : texture(GL_TEXTURE_1D, GL_RGBA8), displayList(0) { ramp.Resize(rampSize, 1); }

Flow::ColorGroup::ColorGroup(ColorGroup&& other) noexcept
    : headColor(other.headColor), tailColor(other.tailColor), ramp(std::move(other.ramp)),
      texture(std::move(other.texture)), displayList(other.displayList)
{
    // The list now belongs to the new group. Without this, the destructor of the old one would
    // delete it when colorGroups grows and moves its elements.
    other.displayList = 0;
}

Flow::ColorGroup::~ColorGroup()
{
    // Deleting a list needs the OpenGL context it was made in to be current.
    if (displayList) glDeleteLists(displayList, 1);
}

Flow::Flow()
    : Object(1, 513), window(0, 0), drawnWindow(0, 0), windowSpan(0), drogueCount(0), coordinateCount(0),
      lineWidth(1), antialias(false), displayTime(0), hasMultiDraw(false),
      currentTime(std::numeric_limits<double>::quiet_NaN())
{
}

Flow::~Flow() = default;

void Flow::registerType() { ObjectType<Flow>::registerAs("Flow", "flow", defaultContextMenu); }

ObjectRegistrationEntry* Flow::getRegistrationEntry() { return ObjectType<Flow>::entry(); }

// ---------------------------------------------------------------- reading

int Flow::Load() { return NetCDFSceneData::refuseLoad(*this, "has no drogue data"); }

std::string Flow::SaveXMLrefusal() const { return NetCDFSceneData::saveRefusal(); }

// On failure the object deletes itself and returns null, so it must live on the heap and the
// caller may go on only with the returned pointer. The data is read before the groups, because
// they are chosen by the first step's positions.
Object* Flow::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    lineWidth = 1;
    bool read = false;
    try {
        read = readData(node, file);
    } catch (const kyrx::Exception& e) {
        // A fault in the file ends up in the same failure path below as a refused variable.
        reportError(std::string("Flow: ") + e.what());
    }
    if (!read) {
        delete this;
        return nullptr;
    }
    if (node) {
        lineWidth = numberAttribute<float>(node, "linewidth", lineWidth);
        node.GetFirstAttribute("antialias").GetFlag(antialias);
        // Without the attribute, the trail keeps the length readData chose, the interval between
        // the first two steps.
        displayTime = numberAttribute<double>(node, "displayTime", displayTime);
    }
    colorGroups.clear();
    // Group 0 has the element's own colours, and each drogue belongs to it until a child element
    // claims it.
    colorGroups.emplace_back();
    if (node) {
        readColor(node, "headcolor", colorGroups[0].headColor);
        readColor(node, "tailcolor", colorGroups[0].tailColor);
    }
    groupOfDrogue.assign(static_cast<std::size_t>(drogueCount), 0);
    if (node) readGroups(node);
    return this;
}

// Checks the shape, size and times of the data before anything is stored by them, then places the
// object and loads the first window. A false return has already been reported.
bool Flow::readData(XmlNode node, const kyrx::netcdf::File& file)
{
    std::string name = "Drogues";
    if (node)
        if (XmlAttribute a = node.GetFirstAttribute("variable")) name = a.Value();
    file.CheckValid();
    dataFile = file;
    drogueVar = file.GetVar(name);
    if (!drogueVar) {
        reportError("Flow: problem with variable\n");
        return false;
    }
    coordinateCount = static_cast<int>(file.GetDim("Coordinate").Size());
    const long times = file.GetDim("Time").Size();
    const long count = file.GetDim("Count").Size();
    if (coordinateCount != 2 && coordinateCount != 3) {
        ReportLine(Severity::Error) << "Flow: dimension Coordinate must be 2 or 3, not " << coordinateCount;
        return false;
    }
    if (times < 1) {
        reportError("Flow: the file holds no time steps");
        return false;
    }
    // Reads go by the dimensions' sizes, so the variable must have them.
    if (drogueVar.NumDims() != 3 || drogueVar.GetDim(0).Size() != times || drogueVar.GetDim(1).Size() != count ||
        drogueVar.GetDim(2).Size() != coordinateCount) {
        reportError("Flow: variable " + name + " is not shaped (Time, Count, Coordinate)");
        return false;
    }
    // The halving for more than one step allows for two steps of four floats per drogue. With a
    // 32-bit int the limit is then 268435455 drogues.
    if (count > std::numeric_limits<int>::max() / 4 / (times > 1 ? 2 : 1)) {
        reportError("Flow: too many drogues in variable " + name);
        return false;
    }
    // Every step keeps its time, and two steps' positions are read at once;
    // a netCDF-4 file stores nothing for values never written, so a small
    // file can declare more steps than any memory holds.
    const double bytes = static_cast<double>(times) * (sizeof(double) + sizeof(TimeStep)) +
        2.0 * static_cast<double>(count) * coordinateCount * sizeof(double);
    if (bytes > static_cast<double>(kyrx::PhysicalMemory())) {
        ReportLine(Severity::Error) << "Flow: " << times << " time steps of " << count
                                    << " drogues do not fit in memory";
        return false;
    }
    std::vector<double> stepTimes(static_cast<std::size_t>(times));
    if (kyrx::netcdf::Var timeVar = file.GetVar("Time")) {
        if (timeVar.NumVals() < times) {
            reportError("Flow: variable Time holds fewer values than there are time steps");
            return false;
        }
        timeVar.Get(stepTimes);
        // The result is the index of a step without a time, or the number of steps when each has
        // one.
        const std::size_t empty = kyrx::netcdf::TimeUnits::Convert(timeVar, stepTimes);
        if (empty < stepTimes.size()) {
            reportError("Flow: time step " + std::to_string(empty) + " has no time");
            return false;
        }
    } else {
        const kyrx::netcdf::Att step = drogueVar.GetAtt("Timestep");
        // Text would read as the code of its first character.
        if (step && step.IsText()) {
            reportError("Flow: the attribute Timestep of variable " + drogueVar.Name() + " is text, not a number");
            return false;
        }
        const double interval = step.As<double>(0);
        // Without a Time variable the steps are evenly spaced from 0: an interval of 0.5 gives 0,
        // 0.5, 1 and so on.
        for (long i = 0; i < times; ++i) stepTimes[i] = i * interval;
    }
    // Equal times are allowed. The negated comparison also refuses NaN, which a plain "less than"
    // would let through. load() relies on this order.
    for (long i = 1; i < times; ++i)
        if (!(stepTimes[i] >= stepTimes[i - 1])) {
            reportError("Flow: the step times do not increase");
            return false;
        }
    steps.clear();
    for (double t : stepTimes) steps.push_back(TimeStep{kyrx::Time(t), {}});
    // A window whose first index equals the number of steps is empty. With both windows empty, the
    // first one loaded counts as moved and gets its vertices built.
    window = drawnWindow = std::make_pair(steps.size(), steps.size());
    displayTime = times >= 2 ? stepTimes[1] - stepTimes[0] : 0.0;
    bbox.expandTime(stepTimes.front(), stepTimes.back());
    if (parent) parent->setBBoxStale();

    // The object stands at the first drogue that has a position at the
    // first step (positions are packed as the variable says; a drogue
    // marked as without data has none).
    drogueValues = kyrx::netcdf::Packing(drogueVar);
    // readPositions sizes its result by drogueCount and unpacks with drogueValues, so both must be
    // set before it is called.
    drogueCount = static_cast<int>(count);
    // The position stays at the origin when no drogue has one at the first step.
    SetPosition(0, 0, 0);
    const std::vector<kyrx::Vector<double, 3u>> first = readPositions(0);
    for (const kyrx::Vector<double, 3u>& p : first)
        if (!std::isnan(p[0])) {
            SetPosition(p[0], p[1], p[2]);
            break;
        }
    // The first step is always in the first window: keep what was read.
    keepStep(0, first);
    load(steps[0].time);
    return true;
}

// Each BBox or Highlight child makes a colour group of its own and assigns drogues to it. They are
// applied in the order of the file, so a later element takes over drogues that an earlier one
// chose.
void Flow::readGroups(XmlNode node)
{
    int highlightStep = 10;
    const kyrx::Point<double> at = GetPosition();
    for (XmlNode child = node.GetFirstNode(); child; ++child) {
        const std::string kind = child.Name();
        if (kind != "BBox" && kind != "Highlight") continue;
        // Taken before the group is added, so it is the new group's index.
        const unsigned group = static_cast<unsigned>(colorGroups.size());
        colorGroups.emplace_back();
        readColor(child, "headcolor", colorGroups.back().headColor);
        readColor(child, "tailcolor", colorGroups.back().tailColor);
        if (kind == "BBox") {
            const double north = numberAttribute<double>(child, "north", 0.0);
            const double south = numberAttribute<double>(child, "south", 0.0);
            const double east = numberAttribute<double>(child, "east", 0.0);
            const double west = numberAttribute<double>(child, "west", 0.0);
            const double top = numberAttribute<double>(child, "top", 0.0);
            const double bottom = numberAttribute<double>(child, "bottom", 0.0);
            std::string name;
            if (XmlAttribute a = child.GetFirstAttribute("name")) name = a.Value();
            // The element gives its bounds in the same coordinates as the file's positions, while
            // the stored positions are relative to the object, so its position is subtracted.
            AddBBox(name, north - at[1], south - at[1], east - at[0], west - at[0], top - at[2], bottom - at[2],
                    group);
        } else {
            // A Highlight without a step uses the one of the Highlight before it, or 10 when it is
            // the first.
            highlightStep = numberAttribute<int>(child, "step", highlightStep);
            // A step below 1 would select nothing for ever: take the default.
            if (highlightStep < 1) highlightStep = 10;
            AddStep(highlightStep, group);
        }
    }
}

// Chooses drogues by where they are at the first step only, and they keep the group wherever they
// drift later. It needs that step in memory, which readData sees to.
void Flow::AddBBox(const std::string&, double north, double south, double east, double west, double top,
                   double bottom, unsigned group)
{
    if (steps.empty() || !steps[0].positions) return;
    const std::vector<kyrx::Vector<float, 3u>>& first = *steps[0].positions;
    const float n = static_cast<float>(north), s = static_cast<float>(south), e = static_cast<float>(east),
                w = static_cast<float>(west), t = static_cast<float>(top), b = static_cast<float>(bottom);
    for (std::size_t i = 0; i < first.size() && i < groupOfDrogue.size(); ++i) {
        const kyrx::Vector<float, 3u>& p = first[i];
        // The limits belong to the box. Comparisons with NaN are false, so a drogue without a
        // first position stays in its group.
        if (w <= p[0] && p[0] <= e && s <= p[1] && p[1] <= n && b <= p[2] && p[2] <= t) groupOfDrogue[i] = group;
    }
}

void Flow::AddStep(int step, unsigned group)
{
    if (step < 1) return;
    // Takes every step-th drogue from the first: 25 drogues at a step of 10 give 0, 10 and 20.
    for (std::size_t i = 0; i < groupOfDrogue.size(); i += static_cast<std::size_t>(step)) groupOfDrogue[i] = group;
}

// ---------------------------------------------------------------- the window

std::vector<kyrx::Vector<double, 3u>> Flow::readPositions(std::size_t index)
{
    std::vector<kyrx::Vector<double, 3u>> positions(static_cast<std::size_t>(drogueCount));
    // Without drogues there is nothing to read, so the file is not touched.
    if (drogueCount == 0) return positions;
    std::vector<double> values(static_cast<std::size_t>(drogueCount) * coordinateCount);
    drogueVar.SetCur(static_cast<long>(index), 0, 0);
    // Reads one step, all its drogues, and their coordinates in a single block in which drogue d
    // starts at d * coordinateCount.
    drogueVar.Get(values.data(), 1, drogueCount, coordinateCount);
    for (int d = 0; d < drogueCount; ++d) {
        const double* v = &values[static_cast<std::size_t>(d) * coordinateCount];
        kyrx::Vector<double, 3u>& p = positions[d];
        // With two coordinates in the file, the height is 0.
        for (int j = 0; j < 3; ++j) p[j] = j < coordinateCount ? drogueValues.Unpack(v[j]) : 0.0;
        // A position with any coordinate missing counts as no position at all, so later code need
        // look only at x.
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) p[0] = p[1] = p[2] = NAN;
    }
    return positions;
}

void Flow::readStep(std::size_t index)
{
    keepStep(index, readPositions(index));
}

void Flow::keepStep(std::size_t index, const std::vector<kyrx::Vector<double, 3u>>& values)
{
    auto positions = boost::make_shared<std::vector<kyrx::Vector<float, 3u>>>(static_cast<std::size_t>(drogueCount));
    const kyrx::Point<double> at = GetPosition();
    for (int d = 0; d < drogueCount; ++d)
        for (int j = 0; j < 3; ++j) (*positions)[d][j] = static_cast<float>(values[d][j] - at[j]);
    steps[index].positions = positions;
}

// Keeps the steps between time - displayTime and time, plus the nearest one beyond each end so
// that the trail spans the whole interval. With steps at 0, 10 to 50, time 35 and a display time
// of 10, the steps 20, 30 and 40 stay, and windowSpan is 20.
void Flow::load(kyrx::Time time)
{
    const double t = time;
    const double back = t - displayTime;
    const std::size_t n = steps.size();
    window = std::make_pair(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        TimeStep& s = steps[i];
        const double at = s.time;
        // The last step is never too old and the first never too new, so the window is not empty
        // even when the time lies outside the data.
        const bool tooOld = back > at && i + 1 < n && back >= double(steps[i + 1].time);
        const bool tooNew = !tooOld && at > t && i > 0 && double(steps[i - 1].time) >= t;
        if (tooOld || tooNew) {
            // Lets go of the positions outside the window, so memory use follows the window and
            // not the length of the file.
            s.positions.reset();
            continue;
        }
        if (window.first == n) window.first = i;
        // Updated at each kept step, so it ends as the time from the first kept step to the last.
        windowSpan = at - double(steps[window.first].time);
        window.second = i + 1;
        // Steps still in memory from the last call are not read again. One that fails to read
        // stays without positions, is tried again on the next call and leaves a gap in the trails.
        if (!s.positions) {
            try {
                readStep(i);
            } catch (const kyrx::Exception& e) {
                static ReportOnce once;
                once.report(GetLabel(), Severity::Error, "Flow " + GetLabel() + ": " + e.what());
            }
        }
    }
}

void Flow::Idle(double time)
{
    load(kyrx::Time(time));
    // Asks for the scene to be drawn again, but only when the time differs from the one last taken
    // over.
    if (window.first != steps.size() && currentTime != time && globalInputMediator)
        globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
    Object::Idle(time);
    const SceneClock* clock = SceneClock::current();
    const double scale = clock ? clock->getScale() : 1.0;
    // Moves smaller than a thousandth of the clock's scale are not taken over, so at a scale of 60
    // anything under 0.06 leaves currentTime alone. The negated test lets the first time replace
    // the initial NaN.
    if (!(std::fabs(time - currentTime) < std::fabs(scale) / 1000)) currentTime = time;
}

// ---------------------------------------------------------------- drawing

void Flow::fillRamp(ColorGroup& group, double now) const
{
    // The ramp covers the whole window, and texel k stands for the time t0 + windowSpan * k /
    // rampSize. Moving time thus only recolours the ramp, and the vertices can stay as they are.
    const double t0 = window.first < steps.size() ? double(steps[window.first].time) : 0.0;
    kyrx::Pixel<kyrx::RGBA8>* texel = group.ramp.GetRow(0);
    for (int k = 0; k < rampSize; ++k) {
        const double tk = t0 + windowSpan * k / rampSize;
        // Without a display time there is no trail to show.
        if (!(displayTime > 0) || tk < now - displayTime || tk > now) {
            // Zero alpha fails the alpha test in the display lists, so this part of a trail is not
            // drawn.
            texel[k] = kyrx::Color(0, 0, 0, 0);
            continue;
        }
        // f is the age as a share of the display time. At time 35 with a display time of 10, the
        // texel for time 30 gets 0.5.
        const double f = (now - tk) / displayTime;
        texel[k] = group.headColor.Blend(group.tailColor, f);
    }
}

// Lays out four floats per point, the ramp coordinate and x, y, z, with all the steps of one
// drogue next to each other, so that a trail is one run of the array. With 3 steps in the window,
// drogue 2 at step 1 is record 2 * 3 + 1 = 7.
void Flow::buildVertexBuffer()
{
    const std::size_t n = window.second - window.first;
    vertexBuffer.assign(n * static_cast<std::size_t>(drogueCount) * 4, 0.0f);
    const double t0 = steps[window.first].time;
    for (std::size_t k = 0; k < n; ++k) {
        const TimeStep& s = steps[window.first + k];
        // Steps at 20, 30 and 40 get 0, 0.5 and 1, matching the times of the ramp's texels. A
        // window with no duration would divide by zero, so it gets 0.
        const float coordinate = windowSpan > 0 ? static_cast<float>((double(s.time) - t0) / windowSpan) : 0.0f;
        for (int i = 0; i < drogueCount; ++i) {
            float* record = &vertexBuffer[(static_cast<std::size_t>(i) * n + k) * 4];
            record[0] = coordinate;
            if (!s.positions) {
                // NaN in x marks the gap for the search for runs below.
                record[1] = NAN;
                continue;
            }
            const kyrx::Vector<float, 3u>& p = (*s.positions)[i];
            record[1] = p[0];
            record[2] = p[1];
            record[3] = p[2];
        }
    }
    // A step that is not loaded, or a drogue without a position there,
    // breaks the drogue's trail.
    firsts.assign(colorGroups.size(), std::vector<int>());
    counts.assign(colorGroups.size(), std::vector<int>());
    for (int i = 0; i < drogueCount; ++i) {
        const unsigned g = groupOfDrogue[i];
        if (g >= firsts.size()) continue;
        // Collects the unbroken runs of positions, each drawn as one line strip. For drogue 0 with
        // positions at steps 0, 1, 2, 4 and 5, they start at 0 and 4 and hold 3 and 2 points.
        std::size_t k = 0;
        while (k < n) {
            auto has = [&](std::size_t at) {
                return !std::isnan(vertexBuffer[(static_cast<std::size_t>(i) * n + at) * 4 + 1]);
            };
            while (k < n && !has(k)) ++k;
            const std::size_t start = k;
            while (k < n && has(k)) ++k;
            // A single point makes no line.
            if (k - start < 2) continue;
            firsts[g].push_back(static_cast<int>(i * n + start));
            counts[g].push_back(static_cast<int>(k - start));
        }
    }
}

void Flow::DrawLowRes(float, const DrawContext& context)
{
    // Asked while drawing, because GLEW knows the extensions only after it has been initialised
    // with a current context.
    if (!hasMultiDraw && GLEW_EXT_multi_draw_arrays && glMultiDrawArraysEXT) hasMultiDraw = true;
    if (window.first >= steps.size() || colorGroups.empty()) return;
    const std::size_t n = window.second - window.first;
    const double now = std::isnan(currentTime) ? double(steps[window.first].time) : currentTime;
    // Vertices and lists depend only on the window, so they are made again just when it changes.
    // Between changes a frame renews only the ramps.
    const bool moved = window != drawnWindow;
    if (moved) buildVertexBuffer();
    if (!vertexBuffer.empty()) {
        // A record is 16 bytes, with the ramp coordinate first and the position one float further
        // on. The arrays must be set before a list is compiled, because OpenGL copies their
        // contents into it at that moment.
        glTexCoordPointer(1, GL_FLOAT, 16, vertexBuffer.data());
        glVertexPointer(3, GL_FLOAT, 16, vertexBuffer.data() + 1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    DrawStateScope state(context);
    // The ramps' textures are made and bound here; the lists set the colour.
    state.keepTexture(GL_TEXTURE_1D);
    state.keepColour();
    // The coloured pass leaves the depth buffer alone, so overlapping trails blend instead of
    // hiding one another.
    state.depthMask(false);
    for (ColorGroup& group : colorGroups) {
        bool fresh = false;
        if (group.displayList == 0) {
            group.displayList = glGenLists(1);
            group.texture.Bind();
            // Allocates the texture's storage once, and later frames only replace its contents
            // with SubImage.
            group.texture.Image(group.ramp, 0);
            group.texture.MinFilter(GL_LINEAR);
            group.texture.MagFilter(GL_LINEAR);
            group.texture.WrapS(GL_CLAMP);
            fresh = true;
        }
        // The colours depend on the current time, so this is done for each group in each frame,
        // even when its list is reused.
        fillRamp(group, now);
        group.texture.Bind();
        group.texture.SubImage(group.ramp, 0, 0, 0);
        if (moved || fresh) {
            // The group's place in the vector is its number in firsts and counts.
            const unsigned g = static_cast<unsigned>(&group - colorGroups.data());
            glNewList(group.displayList, GL_COMPILE);
            // Saved within the list: a guard would read the state at compile time.
            glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
            // Trails show their ramp's colours exactly, unlit.
            glDisable(GL_LIGHTING);
            glEnable(GL_ALPHA_TEST);
            // Drops the transparent texels, so the parts of a trail outside the display time reach
            // neither the colour nor the depth buffer.
            glAlphaFunc(GL_GREATER, 0.0f);
            glLineWidth(lineWidth);
            if (antialias) glEnable(GL_LINE_SMOOTH);
            glColor3f(1.0f, 1.0f, 1.0f);
            static const std::vector<int> none;
            const std::vector<int>& first = g < firsts.size() ? firsts[g] : none;
            const std::vector<int>& count = g < counts.size() ? counts[g] : none;
            if (n > 1 && !first.empty() && !vertexBuffer.empty()) {
                if (hasMultiDraw)
                    glMultiDrawArraysEXT(GL_LINE_STRIP, first.data(), count.data(), static_cast<GLsizei>(first.size()));
                else
                    for (std::size_t r = 0; r < first.size(); ++r)
                        glDrawArrays(GL_LINE_STRIP, first[r], static_cast<GLsizei>(count[r]));
            }
            glPopAttrib();
            glEndList();
        }
        DrawStateScope texturing(context);
        texturing.enable(GL_TEXTURE_1D);
        glCallList(group.displayList);
    }
    // A second pass writes the trails' depth only.
    state.depthMask(true);
    // The same lists run again with colour writing off. Their alpha test still applies, so only
    // the visible part of each trail leaves depth.
    state.colorMask(false, false, false, false);
    for (ColorGroup& group : colorGroups) {
        group.texture.Bind();
        DrawStateScope texturing(context);
        texturing.enable(GL_TEXTURE_1D);
        glCallList(group.displayList);
    }
    // Recorded after all the groups are done, since each of them compares against the old window
    // to decide whether its list is out of date.
    drawnWindow = window;
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
