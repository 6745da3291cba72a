/*
 * Draws a text label at a scene position, with variants for different view scales. The header
 * holds the default settings; each NEW_SCALE line opens a LabelSpec that current points to, and
 * processField fills it and notes in its mask what was set. For drawing, specAt picks a variant by
 * scale, effective combines it with the header, and DrawSpec projects the anchor into the window
 * and draws box and text there. Writing goes by the same masks, so a field that was not set in an
 * entry is not written for it.
 */
#include "objects/annotations/Label.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "objects/annotations/AnnotationStyle.h"
#include "objects/terrain/Tarn.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <GL/glu.h>
#include <tcl.h>

#include <algorithm>
#include <cstring>

const char* const Label::LabelNames[] = {
    "PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION", "ON", "OFF", "TEXT",
    "FONT", "COLOR", "LABEL", "PRIORITY", "LINE", "BACKGROUND", "INTEREST", "SURFACE", "ALWAYS", "AUTO",
    "DEFAULT", "SHADOW", "BOX", "OUTLINED_BOX", "POINT", "REGION", "SCALE", "TRANSIENT", "FRAGILE", "ROBUST",
    "OFF", "N_RECORDS", "NEW_SCALE", "STANDARD_9_BY_15", "STANDARD_8_BY_13", "TIMES_ROMAN_10",
    "TIMES_ROMAN_24", "HELVETICA_10", "HELVETICA_12", "HELVETICA_18", ""};

namespace {

// Filled by position, so the order must follow the members of EntryWords.
const TextAnnotation::EntryWords labelWords = {
    "Label", Label::Project, Label::ReversedXY, Label::Text, Label::Font, Label::Color, Label::LabelWord,
    Label::Line, Label::Background, Label::OffValue, Label::Transient, Label::Fragile, Label::Robust,
    Label::Off};

// A scale of 0 or below applies at every scale.
float scaleValue(float value)
{
    return value > 0 ? value : -1.0f;
}

} // namespace

Label::Label()
    : TextAnnotation(labelWords), current(&header), maximumScale(-1), specCount(0), lastGhostPoint{0, 0, 0},
      haveGhostPoint(false)
{
    SetTypeAndVersion("LABEL", 1, 0);
    SetKeywordTable(LabelNames);
}

Label::~Label() = default;

void Label::registerType() { ObjectType<Label>::registerAs("Label", "label", defaultContextMenu); }

ObjectRegistrationEntry* Label::getRegistrationEntry() { return ObjectType<Label>::entry(); }

// ---------------------------------------------------------------------------
// Reading

int Label::readFrom(std::FILE* file)
{
    // current must point to the header before reading starts: processField writes to whatever it
    // points to and tells header from entry by that pointer alone.
    current = &header;
    if (int result = Object::readFrom(file)) return result;
    bbox.set(GetPosition());
    while (char** line = NextLine(1, 0)) {
        const int keyword = Lookup(line[0], 0, 0);
        // Field lines before the first NEW_SCALE still go to the header, since current has not
        // moved yet.
        if (keyword != NewScale) {
            if (int result = processField(keyword, line)) return result;
            continue;
        }
        // Once the announced number of entries is read, a further NEW_SCALE ends the reading
        // without an error.
        if (static_cast<int>(specs.size()) >= specCount) return 0;
        specs.emplace_back();
        // Taken anew after each growth of specs, so current does not depend on entries keeping
        // their place in memory.
        current = &specs.back();
        current->scale = scaleValue(getNumFields() > 1 ? ConvertFloatAt(1) : 0.0f);
        // Measured as soon as the entry opens, so that its size is set even if no line of its own
        // follows.
        determinePrintedSize();
    }
    return 0;
}

int Label::processField(int keyword, char** line)
{
    const int n = getNumFields();
    const bool inHeader = current == &header;
    LabelSpec& spec = *current;
    switch (keyword) {
    case Priority:
        spec.priority = n > 1 ? ConvertIntAt(1) : 0;
        spec.mask |= SetPriority;
        return 0;
    case Interest: {
        const char* kind = AnnotationStyle::field(line, n, 1);
        int at = 2;
        ConvertFloatPoint(spec.pointA, at);
        // The old kind is cleared first, so that a repeated INTEREST line cannot leave both POINT
        // and REGION set. A POINT has one set of coordinates, a REGION two.
        spec.style &= ~InterestKind;
        if (kind && std::strcmp(kind, "POINT") == 0)
            spec.style |= InterestPoint;
        else if (kind && std::strcmp(kind, "REGION") == 0) {
            spec.style |= InterestRegion;
            ConvertFloatPoint(spec.pointB, at);
        } else {
            reportError("Invalid INTEREST specification.  Should be\neither POINT or REGION.");
            return 1;
        }
        spec.mask |= SetInterest;
        return 0;
    }
    case Surface: {
        const std::string address = AnnotationStyle::field(line, n, 1) ? line[1] : "";
        Addressable* found = nullptr;
        Object* object = nullptr;
        Tcl_Interp* interp = kyCommandInterface::interp;
        // On failure the interpreter's result, if there is one, supplies the message. It is then
        // reset, so that the text does not stay behind as the result of the running command.
        if (kyCommandInterface::findObject(address, found, object, 0) != TCL_OK) {
            std::string message = interp ? Tcl_GetStringResult(interp) : "";
            reportError(message.empty() ? "Invalid address: " + address : message);
            if (interp) Tcl_ResetResult(interp);
            return 1;
        }
        if (!dynamic_cast<Tarn*>(object)) {
            reportError("Invalid SURFACE: " + address + ".");
            return 1;
        }
        DottedAddress* where = object->getAddress();
        // The surface is kept as an address and not as a pointer, so the label holds nothing that
        // dangles when the surface goes away.
        spec.surface = where ? where->getAddress() : address;
        spec.mask |= SetSurface;
        return 0;
    }
    case Scale:
        if (!inHeader) {
            reportError("SCALE keyword not allowed after LOCAL_ORIGIN line.");
            return 1;
        }
        // A scale no float holds leaves both as they were.
        if (refusesHeaderNumbers(1, 2, "a scale")) return 0;
        // SCALE 100 5000 limits the label to view scales from 100 to 5000. Without a first number
        // there is no lower limit; without a second the maximum stays as it was.
        header.scale = scaleValue(n > 1 ? ConvertFloatAt(1) : 0.0f);
        if (n > 2) maximumScale = scaleValue(ConvertFloatAt(2));
        return 0;
    case NRecords:
        // A count no float holds leaves the one before.
        if (inHeader && refusesHeaderNumbers(1, 1, "a count")) return 0;
        return AnnotationStyle::readCount(*this, n, inHeader, specCount);
    default:
        return readSharedField(keyword, line, spec, inHeader);
    }
}

void Label::determinePrintedSize()
{
    LabelSpec& spec = *current;
    const std::string& text = effectiveText(spec);
    const int font = effectiveFont(spec);
    // Zeroed first, so that an entry whose text has become empty does not keep the size of the old
    // one.
    spec.printedWidth = spec.printedHeight = 0;
    if (text.empty()) return;
    spec.printedWidth = AnnotationStyle::textWidth(font, text);
    spec.printedHeight = AnnotationStyle::labelHeight(font);
}

// ---------------------------------------------------------------------------
// Writing

int Label::writeTo(std::FILE* file)
{
    CLocaleScope scope;
    // The count must stand before the entries, because readFrom compares against it at each
    // NEW_SCALE line.
    std::fprintf(file, "%s %d\n", LabelNames[NRecords], specCount);
    std::fprintf(file, "%s %s %s\n", LabelNames[Scale], AnnotationStyle::number(header.scale).c_str(),
                 AnnotationStyle::number(maximumScale).c_str());
    if (int result = writeSpecTo(file, header)) return result;
    if (int result = Object::writeTo(file)) return result;
    for (const LabelSpec& spec : specs) {
        std::fprintf(file, "%s %s\n", LabelNames[NewScale], AnnotationStyle::number(spec.scale).c_str());
        if (int result = writeSpecTo(file, spec)) return result;
    }
    return 0;
}

int Label::writeSpecTo(std::FILE* file, const LabelSpec& spec)
{
    // Only what the mask marks is written, apart from what the shared calls decide. Writing the
    // header's value into an entry would fix it there and cut it off from later changes to the
    // header.
    const unsigned m = spec.mask;
    if (int result = writeText(file, spec)) return result;
    writeModeFontAndColor(file, spec);
    if (m & SetPriority) std::fprintf(file, "%s %d\n", LabelNames[Priority], spec.priority);
    AnnotationStyle::writeLineAndBackground(file, spec.style, m, spec.background);
    if ((m & SetSurface) && !spec.surface.empty()) std::fprintf(file, "%s %s\n", LabelNames[Surface], spec.surface.c_str());
    if (m & SetInterest) {
        const bool point = (spec.style & InterestKind) == InterestPoint;
        std::fprintf(file, "%s %s", LabelNames[Interest], point ? "POINT" : "REGION");
        const float* points[2] = {spec.pointA, spec.pointB};
        for (int k = 0; k < (point ? 1 : 2); ++k)
            for (int i = 0; i < 3; ++i) std::fprintf(file, " %s", AnnotationStyle::number(points[k][i]).c_str());
        std::fprintf(file, "\n");
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Choosing and drawing

const Label::LabelSpec* Label::specAt(double s) const
{
    // Limits of -1 do not apply, hence the tests for values above 0. A null result means that the
    // label has nothing to show at this scale.
    if (maximumScale > 0 && s > maximumScale) return nullptr;
    const LabelSpec* chosen = nullptr;
    if (header.scale > 0 && header.scale > s) return nullptr;
    chosen = &header;
    for (const LabelSpec& spec : specs) {
        // The entries must stand in rising order of scale, as the search stops at the first one
        // too large. With entries at 100 and 1000 and an unlimited header, scale 50 gives the
        // header, 500 the first entry and 2000 the second.
        if (spec.scale > 0 && spec.scale > s) break;
        chosen = &spec;
    }
    return chosen;
}

const Label::LabelSpec* Label::DetermineSpec(const DrawContext& context) const
{
    return specAt(context.viewScale());
}

Label::Effective Label::effective(const LabelSpec& s) const
{
    Effective e;
    fillEffective(s, e);
    e.pointA = (s.mask & SetInterest) ? s.pointA : header.pointA;
    return e;
}

void Label::DrawSpec(const DrawContext& context, unsigned passMask, bool ghost)
{
    const TextPainter* painter = context.textPainter();
    if (!drawing || !painter) return;
    const LabelSpec& entry = drawn();
    const Effective e = effective(entry);
    const AnnotationStyle::Backdrop back = AnnotationStyle::backdrop(e.style, passMask);
    const double s = context.viewScale();
    double ratio = 1;
    // While editing, a variant's box shrinks when the view is below its scale: an entry for 1000
    // seen at 500 is drawn at half size. It is never enlarged.
    if (isEditable() && entry.scale > 0) ratio = std::min(1.0, s / entry.scale);

    DrawStateScope state(context);
    setFlatDrawing(state, e.color);
    // The anchor is relative to the label's position; without a point of interest it is the
    // position itself.
    double p[3] = {0, 0, 0};
    if ((e.style & InterestKind) == InterestPoint)
        for (int i = 0; i < 3; ++i) p[i] = e.pointA[i];
    const int dx = -(e.printedWidth / 2), dy = -(e.printedHeight / 2);
    // Ghosts and picking use the box alone, so a pick can hit the whole rectangle and not just the
    // strokes of the letters.
    const bool text = !ghost && !picking && !e.text->empty();
    const bool rectangle = back.outlined || back.box || ghost || picking;

    // The anchor in window pixels (y up) and a depth just in front of it,
    // so that the box is not lost in the surface it labels and the text,
    // drawn last at that same depth, stays on top of its box.
    kyrx::Point<double> q;
    const kyrx::Point<double> position = GetPosition();
    // The early returns must stay above the matrix pushes below, or the stacks would be left
    // unbalanced.
    if ((!text && !rectangle) ||
        !context.worldToWindow(kyrx::Point<double>(p[0] + position[0], p[1] + position[1], p[2] + position[2]), q))
        return;
    const int* viewport = context.hasProjection() ? context.viewport() : nullptr;
    const double W = viewport ? viewport[2] : 1, H = viewport ? viewport[3] : 1;
    const double anchorY = H - q[1];
    // gluOrtho2D maps z to a window depth of (1 - z) / 2 with the usual depth range, so 1 - 2 *
    // q[2] gives back the anchor's depth. For 0.5 the added 0.01 yields 0.495, slightly nearer;
    // the cap at 1 keeps the label from being clipped.
    const double depth = std::min(1.0, 1 - 2 * q[2] + 0.01);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, W, 0, H);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (rectangle) {
        const double x = q[0], y = anchorY - 3;
        state.lineWidth(1);
        // Half sizes, negative like dx and dy, with a margin of 3.5 pixels: a text 40 wide gives
        // dx -20 and hx -23.5, a box 47 wide.
        double hx = dx - 3.5, hy = dy - 3.5;
        if (isEditable()) {
            hx = (hx + 0.5) * ratio;
            hy = (hy + 0.5) * ratio;
            // The first ghost of a pass has no predecessor and only leaves its point for the next
            // one.
            if (haveGhostPoint) {
                glBegin(GL_LINES);
                glVertex3d(x, y, depth);
                glVertex3d(lastGhostPoint[0], lastGhostPoint[1], depth);
                glEnd();
            }
            lastGhostPoint[0] = x;
            lastGhostPoint[1] = y;
            lastGhostPoint[2] = depth;
            haveGhostPoint = true;
        } else if (back.outlined) {
            hx += 0.5;
            hy += 0.5;
        }
        if (back.outlined || ghost) outline(x + hx, y + hy, x - hx, y - hy, depth);
        fillBackground(state, e.background, x - hx, y - hy, x + hx, y + hy, depth);
    }
    if (text) {
        glColor4ubv(e.color);
        // The text has the same depth as its box, and GL_LESS, the OpenGL default, would reject it
        // there.
        state.depthFunc(GL_LEQUAL);
        painter->printAt(q[0], anchorY, depth, e.text->c_str(), back.shadow ? 1 : 0, AnnotationStyle::glutFont(e.font), dx,
                         dy, false);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Label::DrawEditGhosts(const DrawContext& context, unsigned passMask)
{
    // A line joins each ghost to the one before it, within one pass.
    haveGhostPoint = false;
    TextAnnotation::DrawEditGhosts(context, passMask);
    // Cleared again, because DrawSpec joins to a remembered point whenever the label is editable,
    // and a later call would otherwise draw a line to the last ghost of this pass.
    haveGhostPoint = false;
}
