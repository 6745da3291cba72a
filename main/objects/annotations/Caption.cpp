/*
 * Reads, writes and draws text that is fixed to the window and chosen by the scene time. Reading
 * fills the header entry first, then one listed entry for each NEW line it accepts; current tells
 * processField and determinePrintedSize which entry to work on, so it has to be moved before
 * either is called. For drawing, DetermineSpec turns the scene time into an entry, and DrawSpec
 * draws the inherited drawing entry after effective has filled its gaps from the header. Sizes are
 * kept in pixels and divided by the viewport only when drawn.
 */
#include "objects/annotations/Caption.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/ObjectType.h"
#include "engine/draw/DeviceCoordinates.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "objects/annotations/AnnotationStyle.h"
#include "utilities/CLocale.h"
#include "utilities/ShownText.h"

#include <GL/glew.h>

#include <cstring>

// Indexed by the Word enum, so the two must keep the same order; the font words begin at FirstFont
// (26). OFF stands twice, at OffValue (6) and at Off (23).
const char* const Caption::CaptionNames[] = {
    "PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION", "ON", "OFF", "TEXT",
    "FONT", "COLOR", "CAPTION", "LINE", "BACKGROUND", "LOCATION", "ALWAYS", "AUTO", "DEFAULT", "SHADOW",
    "BOX", "OUTLINED_BOX", "TRANSIENT", "FRAGILE", "ROBUST", "OFF", "N_RECORDS", "NEW", "STANDARD_9_BY_15",
    "STANDARD_8_BY_13", "TIMES_ROMAN_10", "TIMES_ROMAN_24", "HELVETICA_10", "HELVETICA_12", "HELVETICA_18",
    ""};

namespace {

const TextAnnotation::EntryWords captionWords = {
    "Caption", Caption::Project, Caption::ReversedXY, Caption::Text, Caption::Font, Caption::Color,
    Caption::CaptionWord, Caption::Line, Caption::Background, Caption::OffValue, Caption::Transient,
    Caption::Fragile, Caption::Robust, Caption::Off};

} // namespace

Caption::Caption() : TextAnnotation(captionWords), current(&header), startTime(0), endTime(0), specCount(0)
{
    SetTypeAndVersion("CAPTION", 1, 0);
    SetKeywordTable(CaptionNames);
}

Caption::~Caption() = default;

void Caption::registerType() { ObjectType<Caption>::registerAs("Caption", "cap", defaultContextMenu); }

ObjectRegistrationEntry* Caption::getRegistrationEntry() { return ObjectType<Caption>::entry(); }

// ---------------------------------------------------------------------------
// Reading

int Caption::readFrom(std::FILE* file)
{
    current = &header;
    if (int result = Object::readFrom(file)) return result;
    while (char** line = NextLine(1, 0)) {
        const int keyword = Lookup(line[0], 0, 0);
        if (keyword != New) {
            if (int result = processField(keyword, line)) return result;
            continue;
        }
        // Entries beyond the announced count are not read.
        if (static_cast<int>(specs.size()) >= specCount) return 0;
        const int n = getNumFields();
        specs.emplace_back();
        // Taken afresh for each entry, since growing the vector can move the entries and leave an
        // older pointer dangling.
        current = &specs.back();
        current->startTime = n > 1 ? parseDouble(line[1]) : 0.0;
        // Without an end time an entry lasts ten units: "NEW 5" runs from 5 to 15.
        current->endTime = n > 2 ? parseDouble(line[2]) : current->startTime + 10.0;
        if (n > 3) {
            current->text = shownText(line[3]);
            current->mask |= SetText;
        }
        determinePrintedSize();
        // The first entry sets the span outright, because the initial 0 would otherwise count as a
        // start. Entries 5 to 15 and 12 to 30 give 5 to 30.
        if (specs.size() == 1) {
            startTime = current->startTime;
            endTime = current->endTime;
        } else {
            if (current->startTime < startTime) startTime = current->startTime;
            if (current->endTime > endTime) endTime = current->endTime;
        }
        // The scene's clock runs over the times the caption has something
        // to show.
        bbox.expandTime(startTime, endTime);
    }
    return 0;
}

int Caption::processField(int keyword, char** line)
{
    const int n = getNumFields();
    const bool inHeader = current == &header;
    CaptionSpec& spec = *current;
    switch (keyword) {
    case Location:
        // A place no float holds leaves the one before.
        if (refusesHeaderNumbers(1, 2, "a location")) return 0;
        // A missing coordinate becomes 0 and the bit is set all the same, so "LOCATION 0.5" means
        // (0.5, 0) and takes neither value from the header.
        spec.x = n > 1 ? ConvertFloatAt(1) : 0.0f;
        spec.y = n > 2 ? ConvertFloatAt(2) : 0.0f;
        spec.mask |= SetLocation;
        return 0;
    // The count starts at 0, so unless it is read before the first NEW line, that line ends the
    // read.
    case NRecords:
        // A count no float holds leaves the one before.
        if (inHeader && refusesHeaderNumbers(1, 1, "a count")) return 0;
        return AnnotationStyle::readCount(*this, n, inHeader, specCount);
    default:
        return readSharedField(keyword, line, spec, inHeader);
    }
}

void Caption::determinePrintedSize()
{
    CaptionSpec& spec = *current;
    const std::string& text = effectiveText(spec);
    const int font = effectiveFont(spec);
    // Cleared first, so that an empty text leaves no measures of an earlier one.
    spec.printedWidth = spec.printedHeight = spec.lineHeight = spec.lineCount = 0;
    spec.lineGap = 0;
    if (text.empty()) return;
    const std::vector<std::string> lines = AnnotationStyle::lines(text);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, AnnotationStyle::textWidth(font, l));
    const int n = static_cast<int>(lines.size());
    spec.lineCount = n;
    spec.printedWidth = 2 * widest;
    spec.lineHeight = AnnotationStyle::captionLineHeight(font);
    spec.lineGap = 0.8f * spec.lineHeight;
    // Gaps lie only between lines: three lines of height 10 have two gaps of 8, which makes 30 +
    // 16 = 46 pixels.
    spec.printedHeight = static_cast<int>(n * spec.lineHeight + spec.lineGap * (n - 1));
}

// ---------------------------------------------------------------------------
// Writing

int Caption::writeTo(std::FILE* file)
{
    CLocaleScope scope;
    std::string text;
    // Count and header fields go out before any NEW line, because on reading a field belongs to
    // the latest NEW line above it.
    std::fprintf(file, "%s %d\n", CaptionNames[NRecords], specCount);
    if (int result = writeText(file, header)) return result;
    writeSpecTo(file, header);
    if (int result = Object::writeTo(file)) return result;
    for (const CaptionSpec& spec : specs) {
        std::fprintf(file, "%s %s %s", CaptionNames[New], AnnotationStyle::number(spec.startTime).c_str(),
                     AnnotationStyle::number(spec.endTime).c_str());
        // A text the entry does not set is left out, so that it is still unset when read back.
        if (spec.mask & SetText) {
            if (!quotedText(spec.text, text)) return 1;
            std::fprintf(file, " %s", text.c_str());
        }
        std::fprintf(file, "\n");
        writeSpecTo(file, spec);
    }
    return 0;
}

void Caption::writeSpecTo(std::FILE* file, const CaptionSpec& spec)
{
    writeModeFontAndColor(file, spec);
    AnnotationStyle::writeLineAndBackground(file, spec.style, spec.mask, spec.background);
    if (spec.mask & SetLocation)
        std::fprintf(file, "%s %s %s\n", CaptionNames[Location], AnnotationStyle::number(spec.x).c_str(),
                     AnnotationStyle::number(spec.y).c_str());
}

// ---------------------------------------------------------------------------
// Choosing and drawing

const Caption::CaptionSpec* Caption::specAt(double t) const
{
    if (t < startTime || t > endTime) return nullptr;
    const CaptionSpec* chosen = nullptr;
    // Answers whether to go on searching; an entry already over leaves the header chosen until a
    // later one holds t.
    auto consider = [&](const CaptionSpec& c) {
        if (c.startTime > t) return false;
        if (c.startTime <= t && t <= c.endTime) {
            chosen = &c;
            return false;
        }
        chosen = &header;
        return true;
    };
    if (!consider(header)) return chosen;
    for (const CaptionSpec& spec : specs)
        if (!consider(spec)) break;
    return chosen;
}

const Caption::CaptionSpec* Caption::DetermineSpec(const DrawContext&) const
{
    return specAt(SceneClock::getKYTime());
}

Caption::Effective Caption::effective(const CaptionSpec& s) const
{
    Effective e;
    fillEffective(s, e);
    // The line measures must belong to the text being drawn, so an entry that does not measure its
    // own takes the header's.
    const CaptionSpec& t = measuresOwnText(s) ? s : header;
    e.lineHeight = t.lineHeight;
    e.lineCount = t.lineCount;
    e.lineGap = t.lineGap;
    e.x = (s.mask & SetLocation) ? s.x : header.x;
    e.y = (s.mask & SetLocation) ? s.y : header.y;
    return e;
}

void Caption::DrawSpec(const DrawContext& context, unsigned passMask, bool ghost)
{
    const TextPainter* painter = context.textPainter();
    if (!drawing || !painter) return;
    const Effective e = effective(drawn());
    const AnnotationStyle::Backdrop back = AnnotationStyle::backdrop(e.style, passMask);
    const int* viewport = context.hasProjection() ? context.viewport() : nullptr;
    // Falls back to 1 so that the divisions below never meet a zero size.
    const double W = viewport && viewport[2] > 0 ? viewport[2] : 1;
    const double H = viewport && viewport[3] > 0 ? viewport[3] : 1;

    DrawStateScope state(context);
    setFlatDrawing(state, e.color);
    if (!ghost && !picking && !e.text->empty()) {
        const std::vector<std::string> lines = AnnotationStyle::lines(*e.text);
        const int n = static_cast<int>(lines.size());
        const double step = (e.lineHeight + e.lineGap) / H;
        for (int i = 0; i < n; ++i)
            if (!lines[i].empty())
                painter->printAt(e.x, e.y + (n - 1 - i) * step, lines[i].c_str(), back.shadow ? 1 : 0,
                                 AnnotationStyle::glutFont(e.font));
    }
    if (back.outlined || back.box || ghost || picking) {
        state.lineWidth(1);
        // The margin is 10 pixels a side: at x 0.1, a width of 200 in a 1000 pixel viewport spans
        // 0.09 to 0.31.
        const double mx = 10 / W, my = 10 / H, w = e.printedWidth / W, h = e.printedHeight / H;
        const double left = e.x - mx, right = e.x + w + mx, bottom = e.y - my, top = e.y + h + my;
        DeviceCoordinates identity;
        if (back.outlined || (ghost && isEditable())) outline(right, top, left, bottom, -1);
        fillBackground(state, e.background, left, bottom, right, top, -1);
    }
}
