#include "objects/annotations/Text.h"

#include "engine/model/ObjectType.h"
#include "engine/model/SimpleObject.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateInfo.h"
#include "objects/annotations/TextBatch.h"
#include "objects/dxf/DXF.h"
#include "objects/dxf/DXF_LINE.h"
#include "objects/dxf/DXF_layer.h"
#include "utilities/Addressable.h"
#include "utilities/AttributeTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/InterfaceInterp.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/FromText.h"
#include "kyrx/RegularFile.h"
#include "kyrx/glo/KeepColour.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// Letters that have no drawing, and the blank, move the pen this far.
const float gap = 0.5f;
// Between one letter and the next.
const float spacing = 0.1f;

// The punctuation files, in the order in which they are read.
const struct {
    unsigned char c;
    const char* file;
} punctuation[] = {
    {'!', "exclamation"},
    {'"', "dblquote"},
    {'#', "hash"},
    {'$', "dollar"},
    {'%', "percent"},
    {'&', "amp"},
    {'\'', "quote39"},
    {'`', "quote96"},
    {'(', "openp"},
    {')', "closep"},
    {'*', "asterix"},
    {'+', "plus"},
    {',', "comma"},
    {'-', "minus"},
    {'.', "period"},
    {'/', "slash"},
    {':', "colon"},
    {';', "semicolon"},
    {'<', "lessthan"},
    {'=', "equal"},
    {'>', "greaterthan"},
    {'?', "question"},
    {'@', "at"},
    {'[', "openb"},
    {']', "closeb"},
    {'\\', "backslash"},
    {'^', "caret"},
    {'_', "underscore"},
    {'{', "opens"},
    {'|', "pipe"},
    {'}', "closes"},
    {'~', "tilde"},
};

bool readNumber(const XmlAttribute& a, double& value)
{
    try {
        value = kyrx::FromText<double>(a.Value());
        if (std::isfinite(value)) return true;
    } catch (const std::exception&) {
    }
    ReportLine(Severity::Warning) << "Text attribute " << a.Name() << "=\"" << a.Value() << "\" is not a number; ignored";
    return false;
}

// The letters are no objects of the scene: their layers' addresses go to a
// node outside the address tree, so that scripts never see them.
DottedAddress* letterShelf()
{
    static Addressable* shelf = new Addressable("letters");
    return shelf->getAddress();
}

void shelve(Object* item)
{
    DottedAddress* address = item->getAddress();
    if (address && address->getParent() != letterShelf()) address->reparent(letterShelf());
}

// Counts the measurings of letters (from 1), so that a text whose runs were
// made before knows they are out of date.
unsigned& lettersMeasured()
{
    static unsigned count = 1;
    return count;
}

// Characters to a run of a line, for leaving out what lies outside the view.
const std::size_t runLength = 32;

// Windows line ends read as plain newlines.
std::string withPlainLineEnds(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    return plain;
}

} // namespace

std::array<DXF*, 128>& Text::ascii = engineContext.lasting.textLetters;
bool& Text::asciiInitialized = engineContext.lasting.textLettersRead;

Text::Text() : Object(0, 513), color{1.0, 1.0, 1.0}, lineCount(0), justification(Left)
{
    ObjectPoseState* pose = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
    pose->ignoreHeightExaggeration(true);
    setPosable(pose);
    if (!asciiInitialized) {
        asciiInitialized = true;
        // Beside the interface scripts also where the application folder is
        // empty (the -nav start-up's).
        const std::string folder = InterfaceInterp::folder();
        loadLetters(!folder.empty() ? boost::filesystem::path(folder) : boost::filesystem::path("."));
    }
}

Text::~Text() = default;

void Text::registerType() { ObjectType<Text>::registerAs("Text", "", defaultContextMenu); }

ChildBatch* Text::childBatch()
{
    // A kind of text of its own may draw otherwise.
    return typeid(*this) == typeid(Text) ? &TextBatch::shared() : nullptr;
}

ObjectRegistrationEntry* Text::getRegistrationEntry() { return ObjectType<Text>::entry(); }

// ---------------------------------------------------------------------------
// Letters

std::array<Text::Strokes, 128>& Text::strokes()
{
    static std::array<Strokes, 128> table = [] {
        std::array<Strokes, 128> none;
        for (Strokes& s : none) s = Strokes{gap, false, {}};
        return none;
    }();
    return table;
}

void Text::measureLetter(unsigned char c)
{
    ++lettersMeasured();
    Strokes& s = strokes()[c];
    s = Strokes{gap, false, {}};
    DXF* letter = ascii[c];
    if (!letter) return;
    const BBox box = letter->GetBoundingBox();
    // A drawing without any extent takes the room of a blank.
    if (box.hasVolume()) s.advance = static_cast<float>(box.east - box.west) + spacing;
    // The entities drawLetter draws, if every one is a segment that takes
    // the current colour.
    bool segmentsOnly = true;
    if (!letter->Reset())
        for (Object* child = letter->GetObjectPtr(); child; child = letter->Next()) {
            DXF_layer* layer = dynamic_cast<DXF_layer*>(child);
            if (!layer || !layer->isVisible()) continue;
            layer->forEachPiece([&](SimpleObject* piece) {
                const DXF_LINE* segment = dynamic_cast<const DXF_LINE*>(piece);
                if (!segment || segment->getHasColor()) {
                    segmentsOnly = false;
                    return;
                }
                for (const kyrx::Point<float>* end : {&segment->getStart(), &segment->getEnd()})
                    s.ends.insert(s.ends.end(), {(*end)[0], (*end)[1], (*end)[2]});
            });
        }
    s.segmentsOnly = segmentsOnly;
    if (!segmentsOnly) std::vector<float>().swap(s.ends);
}

void Text::loadLetters(const boost::filesystem::path& folder)
{
    for (DXF*& letter : ascii) {
        delete letter;
        letter = nullptr;
    }
    for (std::size_t c = 0; c < ascii.size(); ++c) measureLetter(static_cast<unsigned char>(c));
    char name[16];
    for (unsigned char c = '0'; c <= '9'; ++c) {
        std::snprintf(name, sizeof name, "dxf/%c.dxf", c);
        loadLetter(folder, name, c);
    }
    for (unsigned char c = 'a'; c <= 'z'; ++c) {
        std::snprintf(name, sizeof name, "dxf/%c.dxf", c);
        loadLetter(folder, name, c);
    }
    for (unsigned char c = 'A'; c <= 'Z'; ++c) {
        std::snprintf(name, sizeof name, "dxf/%cM.dxf", c);
        loadLetter(folder, name, c);
    }
    for (const auto& p : punctuation) loadLetter(folder, std::string("dxf/") + p.file + ".dxf", p.c);
    asciiInitialized = true;
}

void Text::loadLetter(const boost::filesystem::path& folder, const std::string& relative, unsigned char c)
{
    if (c >= ascii.size()) return;
    const boost::filesystem::path path = folder / relative;
    std::string refusal;
    std::FILE* file = kyrx::RegularFile::Open(path, "r", refusal);
    if (!file) {
        reportError("Text::loadLetter - error opening " + path.string() + (refusal.empty() ? "" : ": " + refusal));
        return;
    }
    DXF* letter = new DXF;
    letter->SetFilename(path);
    // A file the reader refuses (not DXF, cut short) gives no letter: the
    // character becomes a gap.
    const int failed = letter->readFrom(file);
    std::fclose(file);
    if (failed) {
        delete letter;
        return;
    }
    letter->dontUseColor();
    shelve(letter);
    if (!letter->Reset())
        for (Object* layer = letter->GetObjectPtr(); layer; layer = letter->Next()) shelve(layer);
    delete ascii[c];
    ascii[c] = letter;
    measureLetter(c);
}

DXF* Text::letterOf(unsigned char c) { return c < ascii.size() ? ascii[c] : nullptr; }

float Text::advanceOf(unsigned char c)
{
    return c < ascii.size() ? strokes()[c].advance : gap;
}

void Text::drawLetter(DXF* letter, float detail, const DrawContext& context)
{
    if (!letter || letter->Reset()) return;
    for (Object* child = letter->GetObjectPtr(); child; child = letter->Next()) {
        DXF_layer* layer = dynamic_cast<DXF_layer*>(child);
        if (!layer || !layer->isVisible()) continue;
        layer->forEachPiece([&](SimpleObject* piece) { piece->Draw(detail, context); });
    }
}

// ---------------------------------------------------------------------------
// Scene files and the text

Object* Text::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    if (!node) return this;
    // What the attributes set: the text's own fields, and its turn.
    struct Read {
        Text& text;
        OrientationInfo orientation;
    };
    using A = const XmlAttribute&;
    static const auto angle = [](Read& r, A a, int axis) {
        double value = 0;
        if (readNumber(a, value)) r.orientation.axis[axis] = value;
    };
    static const AttributeTable<Read, XmlAttribute> attributes{
        {"color",
         [](Read& r, A a) {
             std::istringstream in(a.Value());
             in.imbue(std::locale::classic());
             double rgb[3];
             if (in >> rgb[0] >> rgb[1] >> rgb[2])
                 for (int i = 0; i < 3; ++i) r.text.color[i] = rgb[i];
             else
                 ReportLine(Severity::Warning) << "Text attribute color=\"" << a.Value() << "\" needs three numbers; ignored";
         }},
        {"justification",
         [](Read& r, A a) {
             if (a.Value() == "center")
                 r.text.justification = Centre;
             else if (a.Value() == "right")
                 r.text.justification = Right;
         }},
        {"pitch", [](Read& r, A a) { angle(r, a, 0); }},
        {"yaw", [](Read& r, A a) { angle(r, a, 1); }},
        {"roll", [](Read& r, A a) { angle(r, a, 2); }},
        {"scale",
         [](Read& r, A a) {
             double value = 0;
             if (!readNumber(a, value)) return;
             // A scale of nothing or less would fold the text away for good.
             if (value <= 0)
                 ReportLine(Severity::Warning) << "Text attribute scale=\"" << a.Value() << "\" is not a positive scale; ignored";
             else if (r.text.posable)
                 r.text.posable->scaleBy(value, PoseMask::CurrentScale);
         }},
    };
    Read read{*this, OrientationInfo()};
    read.orientation.type = OrientationInfo::YawPitchRoll;
    for (XmlAttribute a = node.GetFirstAttribute(); a; ++a) attributes.read(read, a.Name(), a);
    const OrientationInfo& orientation = read.orientation;
    if (posable) posable->setOrientation(orientation, PoseMask::CurrentOrientation);
    // The element's text content, CDATA sections included.
    setText(withPlainLineEnds(node.Text()));
    return this;
}

void Text::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    element.setNumbers("color", color, 3);
    if (justification != Left) element.set("justification", justification == Centre ? "center" : "right");
    if (posable) {
        if (OrientationInfo* at = posable->getOrientation(PoseMask::CurrentOrientation)) {
            element.set("pitch", at->axis[0]);
            element.set("yaw", at->axis[1]);
            element.set("roll", at->axis[2]);
            // These turn the text, whatever a local_orientation says.
            element.unset("local_orientation");
        }
        const double scale = posable->getScale(PoseMask::CurrentScale);
        if (scale != 1.0 && scale > 0) element.set("scale", scale);
    }
    element.setText(text);
}

void Text::setText(const std::string& newText)
{
    text = newText;
    runsVersion = 0;
    lineWidths.assign(1, 0.0f);
    for (char ch : text) {
        if (ch == '\n')
            lineWidths.push_back(0.0f);
        else
            lineWidths.back() += advanceOf(static_cast<unsigned char>(ch));
    }
    lineCount = static_cast<int>(lineWidths.size());
}

void Text::layOutRuns()
{
    runs.clear();
    lineRuns.clear();
    runsVersion = lettersMeasured();
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        LineRuns line{begin, end, runs.size(), runs.size()};
        double pen = 0;
        for (std::size_t at = begin; at < end; at += runLength) {
            Run run{at, std::min(end, at + runLength), {HUGE_VAL, HUGE_VAL, HUGE_VAL},
                    {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, false};
            for (std::size_t i = run.begin; i < run.end; ++i) {
                const unsigned char c = static_cast<unsigned char>(text[i]);
                if (letterOf(c)) {
                    const Strokes& s = strokes()[c];
                    if (!s.segmentsOnly) run.alwaysDrawn = true;
                    for (std::size_t k = 0; k + 2 < s.ends.size(); k += 3)
                        for (int axis = 0; axis < 3; ++axis) {
                            const double v = s.ends[k + axis] + (axis == 0 ? pen : 0.0);
                            run.lo[axis] = std::min(run.lo[axis], v);
                            run.hi[axis] = std::max(run.hi[axis], v);
                        }
                }
                pen += advanceOf(c);
            }
            runs.push_back(run);
        }
        line.lastRun = runs.size();
        lineRuns.push_back(line);
        if (end == text.size()) break;
        begin = end + 1;
    }
}

std::size_t Text::lastShown(const LineRuns& line, const double projection[16], std::vector<char>& shown) const
{
    shown.assign(line.lastRun - line.firstRun, 1);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Only under an affine model-view are the bounds below sure.
    if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return line.end;
    double advance = 0;
    for (std::size_t i = line.begin; i < line.end; ++i)
        advance = std::max(advance, std::fabs(static_cast<double>(advanceOf(static_cast<unsigned char>(text[i])))));
    const double step = std::max(std::fabs(m[0]), std::max(std::fabs(m[1]), std::fabs(m[2]))) * advance;
    // How far from the eye the pen has been on the line so far.
    double reach = std::max(std::fabs(m[12]), std::max(std::fabs(m[13]), std::fabs(m[14])));
    std::size_t last = line.begin;
    for (std::size_t r = line.firstRun; r < line.lastRun; ++r) {
        const Run& run = runs[r];
        char& visible = shown[r - line.firstRun];
        if (run.alwaysDrawn) {
            last = run.end;
            continue;
        }
        visible = 0;
        if (!(run.lo[0] <= run.hi[0])) continue; // nothing drawn in it
        // The box in eye coordinates.
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {corner & 1 ? run.hi[0] : run.lo[0], corner & 2 ? run.hi[1] : run.lo[1],
                                 corner & 4 ? run.hi[2] : run.lo[2]};
            for (int k = 0; k < 3; ++k) {
                const double e = m[k] * p[0] + m[4 + k] * p[1] + m[8 + k] * p[2] + m[12 + k];
                lo[k] = std::min(lo[k], e);
                hi[k] = std::max(hi[k], e);
            }
        }
        // The pen moves by one float translation a letter: after n letters
        // the matrix a letter is drawn under lies off the exact place by at
        // most n rounding steps of the sizes involved (the pen's distance
        // from the eye along the way, and a step).
        double far = 0;
        for (int k = 0; k < 3; ++k) far = std::max(far, std::max(std::fabs(lo[k]), std::fabs(hi[k])));
        reach = std::max(reach, far);
        const double n = static_cast<double>(run.end - line.begin);
        const double slack = 2 * n * std::ldexp(reach + step, -24) + 1e-6 * far;
        for (int k = 0; k < 3; ++k) {
            lo[k] -= slack;
            hi[k] += slack;
        }
        // Outside when every corner lies beyond one plane of the view.
        bool outside = false;
        for (int plane = 0; plane < 6 && !outside; ++plane) {
            const int axis = plane / 2;
            const double sign = plane % 2 ? -1 : 1;
            bool all = true;
            for (int corner = 0; corner < 8 && all; ++corner) {
                const double e[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1],
                                     corner & 4 ? hi[2] : lo[2]};
                double c = projection[12 + axis], w = projection[15];
                for (int k = 0; k < 3; ++k) {
                    c += projection[4 * k + axis] * e[k];
                    w += projection[4 * k + 3] * e[k];
                }
                all = sign * c - w > 1e-5 * (std::fabs(c) + std::fabs(w));
            }
            outside = all;
        }
        if (!outside) {
            visible = 1;
            last = run.end;
        }
    }
    return last;
}

// ---------------------------------------------------------------------------
// Drawing

float Text::lineShift(int line) const
{
    const float width = line < lineCount ? lineWidths[line] : 0.0f;
    if (justification == Centre) return -width / 2;
    if (justification == Right) return -width;
    return 0.0f;
}

void Text::shiftLine(int line) const
{
    if (justification != Left) glTranslatef(lineShift(line), 0.0f, 0.0f);
}

int Text::drewHighRes(int pass, int dominantEye)
{
    if (pass == 2 || pass == dominantEye) highResDone = 1;
    return highResDone;
}

void Text::ensureRuns()
{
    if (runsVersion != lettersMeasured()) layOutRuns();
}

void Text::DrawLowRes(float detail, const DrawContext& context)
{
    if (text.empty()) return;
    // The current attributes are pushed: a text may be drawn into a caller's list.
    kyrx::glo::KeepColour colour;
    glColor3dv(color);
    // The segments of a letter go out in one call, unlit as each segment
    // draws itself, under the matrix the letter is drawn under: the same
    // primitives through the same transform light the same pixels. The
    // state for them is set once for a run of such letters.
    bool unlit = false;
    const auto endUnlit = [&unlit] {
        if (!unlit) return;
        glPopClientAttrib();
        glPopAttrib();
        unlit = false;
    };
    const auto draw = [&](unsigned char c) {
        DXF* letter = letterOf(c);
        if (!letter) return;
        const Strokes& s = strokes()[c];
        if (!s.segmentsOnly) {
            endUnlit();
            drawLetter(letter, detail, context);
        } else if (!s.ends.empty()) {
            if (!unlit) {
                // Saved with the run: letters may be compiled into a caller's list.
                glPushAttrib(GL_LIGHTING_BIT);
                glDisable(GL_LIGHTING);
                glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
                for (GLenum other : {GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY,
                                     GL_EDGE_FLAG_ARRAY, GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY})
                    glDisableClientState(other);
                glEnableClientState(GL_VERTEX_ARRAY);
                unlit = true;
            }
            glVertexPointer(3, GL_FLOAT, 0, s.ends.data());
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(s.ends.size() / 3));
        }
    };
    // Runs of letters wholly outside the view send nothing; the pen still
    // moves over them to the next run in view, so that the letters drawn
    // are drawn under the matrices they always were. Past a line's last
    // run in view nothing of it is sent. (Not while a display list is
    // made: that may be called under other matrices.)
    ensureRuns();
    GLint listMade = 0;
    glGetIntegerv(GL_LIST_INDEX, &listMade);
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    std::vector<char> shown;
    glPushMatrix();
    glPushMatrix();
    for (std::size_t line = 0; line < lineRuns.size(); ++line) {
        if (line > 0) {
            glPopMatrix();
            glTranslatef(0.0f, -lineStep, 0.0f);
            glPushMatrix();
        }
        shiftLine(static_cast<int>(line));
        const LineRuns& l = lineRuns[line];
        const std::size_t stop = listMade ? l.end : lastShown(l, projection, shown);
        for (std::size_t i = l.begin; i < stop; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (listMade || shown[(i - l.begin) / runLength]) draw(c);
            glTranslatef(advanceOf(c), 0.0f, 0.0f);
        }
    }
    endUnlit();
    glPopMatrix();
    glPopMatrix();
}
