#include "objects/annotations/Text.h"

#include "engine/model/ObjectType.h"
#include "engine/model/SimpleObject.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/window/ToglWindow.h"
#include "objects/dxf/DXF.h"
#include "objects/dxf/DXF_LINE.h"
#include "objects/dxf/DXF_layer.h"
#include "utilities/Addressable.h"
#include "utilities/AttributeTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/FromText.h"
#include "kyrx/RegularFile.h"
#include "kyrx/glo/KeepColour.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// Letters that have no drawing, and the blank, move the pen this far.
const float gap = 0.5f;
// Between one letter and the next.
const float spacing = 0.1f;
// From one line to the next.
const float lineStep = 1.5f;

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
        const std::string folder = ToglWindow::interfaceFolder();
        loadLetters(!folder.empty() ? boost::filesystem::path(folder) : boost::filesystem::path("."));
    }
}

Text::~Text() = default;

void Text::registerType() { ObjectType<Text>::registerAs("Text", "", defaultContextMenu); }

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

void Text::drawLetter(DXF* letter, float detail, Window3D* window)
{
    if (!letter || letter->Reset()) return;
    for (Object* child = letter->GetObjectPtr(); child; child = letter->Next()) {
        DXF_layer* layer = dynamic_cast<DXF_layer*>(child);
        if (!layer || !layer->isVisible()) continue;
        layer->forEachPiece([&](SimpleObject* piece) { piece->Draw(detail, window); });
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
        }
        const double scale = posable->getScale(PoseMask::CurrentScale);
        if (scale != 1.0 && scale > 0) element.set("scale", scale);
    }
    element.setText(text);
}

void Text::setText(const std::string& newText)
{
    text = newText;
    lineWidths.assign(1, 0.0f);
    for (char ch : text) {
        if (ch == '\n')
            lineWidths.push_back(0.0f);
        else
            lineWidths.back() += advanceOf(static_cast<unsigned char>(ch));
    }
    lineCount = static_cast<int>(lineWidths.size());
}

// ---------------------------------------------------------------------------
// Drawing

void Text::shiftLine(int line) const
{
    const float width = line < lineCount ? lineWidths[line] : 0.0f;
    if (justification == Centre)
        glTranslatef(-width / 2, 0.0f, 0.0f);
    else if (justification == Right)
        glTranslatef(-width, 0.0f, 0.0f);
}

void Text::DrawLowRes(float detail, Window3D* window)
{
    if (text.empty()) return;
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
    glPushMatrix();
    glPushMatrix();
    int line = 0;
    shiftLine(line);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            glPopMatrix();
            glTranslatef(0.0f, -lineStep, 0.0f);
            glPushMatrix();
            shiftLine(++line);
            continue;
        }
        if (DXF* letter = letterOf(c)) {
            const Strokes& s = strokes()[c];
            if (!s.segmentsOnly) {
                endUnlit();
                drawLetter(letter, detail, window);
            } else if (!s.ends.empty()) {
                if (!unlit) {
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
        }
        glTranslatef(advanceOf(c), 0.0f, 0.0f);
    }
    endUnlit();
    glPopMatrix();
    glPopMatrix();
}
