// The sounding stream's Tcl words and its scene XML element.
#include "objects/soundings/XYZStream.h"

#include "engine/scene/SceneFile.h"
#include "objects/soundings/TarnTree.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/Report.h"

#include "kyrx/FromText.h"

#include <cmath>
#include <limits>

namespace {

const char* const addPointUsage = "Usage: addPoint x y z time\n       addPoint lat lon x y z time value [radius]";

// Handlers behind the stream's Tcl words. Each is static and gets the stream and the words as
// arguments, so one table serves every stream; a handler leaves its error text through w.error and
// otherwise answers TCL_OK.
struct XYZStreamWords {
    using W = const CommandWords&;
    static int noGrid(XYZStream& s, W w)
    {
        return w.error("The sounding stream " + s.GetLabel() + " has no grid yet: initialize it first");
    }
    // The number of words picks the form. Four, as in "addPoint 10 20 -5 0", are a scene position
    // and a time, gridded directly with the stream's radius and NaN as alternate value. Seven or
    // eight are a geographic sounding that goes through AddPoint to be projected; five or six get
    // the usage text.
    static int addPoint(XYZStream& s, W w)
    {
        if (w.count() == 4) {
            if (!s.getTree()) return noGrid(s, w);
            const double p[3] = {w.real(1), w.real(2), w.real(3)};
            // A sounding the grid skips has had its message.
            s.addToGrid(p, s.radius, w.real(4), std::numeric_limits<float>::quiet_NaN());
            return TCL_OK;
        }
        if (w.count() != 7 && w.count() != 8) return w.error(addPointUsage);
        if (!s.getTree()) return noGrid(s, w);
        const kyrx::Point<float> offset(static_cast<float>(w.real(3)), static_cast<float>(w.real(4)),
                                        static_cast<float>(w.real(5)));
        // A negative radius tells AddPoint to use the stream's own, so the eighth word can be left
        // out.
        const float r = w.count() == 8 ? static_cast<float>(w.real(8)) : -1.0f;
        s.AddPoint(w.real(1), w.real(2), offset, w.real(6), static_cast<float>(w.real(7)), r);
        return TCL_OK;
    }
    static int initialize(XYZStream& s, W w)
    {
        // "initialize 2" makes a grid of resolution 2 with type "swa" and radius 0; "initialize 2
        // sa" changes only the type.
        const std::string type = w.count() >= 2 ? w[2] : "swa";
        const double r = w.count() == 3 ? w.real(3) : 0;
        if (!s.Initialize(w.real(1), type, r)) return w.error("The sounding stream could not make its grid");
        return TCL_OK;
    }
    static const CommandTable<XYZStream>& table()
    {
        // Built on the first call and kept. The short lambdas rely on the comma operator: the
        // field is assigned first, then TCL_OK is the value returned.
        static const CommandTable<XYZStream> words{
            {"showquad", 0, -1, "Usage: showquad", [](XYZStream& s, W) { return s.showQuadtree = 1, TCL_OK; }},
            {"hidequad", 0, -1, "Usage: hidequad", [](XYZStream& s, W) { return s.showQuadtree = 0, TCL_OK; }},
            {"pause", 0, -1, "Usage: pause", [](XYZStream& s, W) { return s.paused = 1, TCL_OK; }},
            {"unpause", 0, -1, "Usage: unpause", [](XYZStream& s, W) { return s.paused = 0, TCL_OK; }},
            {"degradation", 1, -1, "Usage: degradation n",
             [](XYZStream& s, W w) {
                 s.degradation = static_cast<unsigned char>(w.integer(1));
                 return TCL_OK;
             }},
            {"addPoint", 0, -1, addPointUsage, addPoint},
            {"initialize", 1, -1, "Usage: initialize resolution [type [radius]]", initialize},
            {"useAlternateData", 0, -1, "Usage: useAlternateData", [](XYZStream& s, W) { return s.useAlternateData = true, TCL_OK; }},
        };
        return words;
    }
};

// Runs during static initialization, for its side effect alone. It hands over the function, not
// the table, so the table is built on first use whatever the order in which source files are
// initialized.
[[maybe_unused]] const bool tableListed = enrolWords("XYZStream", &XYZStreamWords::table);

// Reads three numbers, each starting where the last one ended; a parse that consumes nothing fails
// the whole position. Text after the third number is ignored, infinities and NaN are refused, and
// p may be partly written when the answer is false.
bool readPosition(const std::string& text, double* p)
{
    const char* at = text.c_str();
    for (int i = 0; i < 3; ++i) {
        const char* end = nullptr;
        p[i] = parseDouble(at, &end);
        if (end == at) return false;
        at = end;
    }
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The assignment happens only after a successful conversion, so a bad attribute leaves value at
// the default its caller put there.
template <class T>
void numberOf(const kyrx::xml::Base<rapidxml::xml_attribute<char>>& a, T& value)
{
    try {
        value = kyrx::FromText<T>(a.Value());
    } catch (const std::exception&) {
        reportWarning("XYZStream attribute " + a.Name() + " is not a number: " + a.Value());
    }
}

} // namespace

int XYZStream::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // A word found in the table ends here with its handler's code; anything else falls through to
    // Object's words.
    if (XYZStreamWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int XYZStream::list(Tcl_Interp* interp)
{
    // The argument list is variadic, so its end must be a null of pointer type; hence the cast.
    Tcl_AppendResult(interp, "showquad hidequad pause unpause ", static_cast<char*>(nullptr));
    return Object::list(interp);
}

std::string XYZStream::SaveXMLrefusal() const { return GetFilename().empty() ? "its grid grows from its stream, which it does not keep" : ""; }

// The order matters: attributes are gathered first, then the grid is made, then the child elements
// add their soundings to it. A null node gets only the base class's loading.
Object* XYZStream::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    if (!node) return this;
    // What the attributes set: the stream's own fields, and how it starts.
    struct Start {
        explicit Start(XYZStream& stream) : stream(stream) {}
        XYZStream& stream;
        double res = 1.0, rad = 0;
        std::string handler, file;
    };
    using A = const kyrx::xml::Base<rapidxml::xml_attribute<char>>&;
    // Values for the start are only collected here and used once all attributes are read, so their
    // order in the XML does not matter.
    static const AttributeTable<Start, kyrx::xml::Base<rapidxml::xml_attribute<char>>> attributes{
        {"streamtype", [](Start& s, A a) { s.stream.fileType = a.Value(); }},
        {"resolution", [](Start& s, A a) { numberOf(a, s.res); }},
        {"radius", [](Start& s, A a) { numberOf(a, s.rad); }},
        {"handler", [](Start& s, A a) { s.handler = a.Value(); }},
        {"positive_depth", [](Start& s, A a) { a.GetFlag(s.stream.positiveDepth); }},
        {"alternateData", [](Start& s, A a) { a.GetFlag(s.stream.useAlternateData); }},
        {"filestream", [](Start& s, A a) { s.file = a.Value(); }},
    };
    Start start(*this);
    for (auto a = node.GetFirstAttribute(); a; a.Next()) attributes.read(start, a.Name(), a);
    double res = start.res, rad = start.rad;
    const std::string& handler = start.handler;
    const std::string& stream = start.file;
    // A data file takes precedence; a handler alone makes a grid without a file. A failed start
    // does not end the loading: the children below meet the missing grid themselves.
    if (!stream.empty()) {
        const boost::filesystem::path path = SceneFile::Resolve(dir, stream);
        reportNotice(path.filename().string());
        InitFile(path, handler, res, rad);
    } else if (!handler.empty()) {
        Initialize(res, handler, rad);
    }
    // Radius for the child elements: a negative, infinite or NaN value becomes 0, so "-3" grids
    // each Depth with radius 0.
    const double reach = std::isfinite(rad) && rad > 0 ? rad : 0;
    for (XmlNode child = node.GetFirstNode(); child; child.Next()) {
        const std::string name = child.Name();
        if (name == "Depth") {
            auto position = child.GetFirstAttribute("position");
            if (!position) continue;
            double p[3];
            if (!readPosition(position.Value(), p)) {
                reportWarning("Depth element skipped: its position is not three numbers: " + position.Value());
                continue;
            }
            // Stays NaN when the time is absent or is not a number; the sounding is still added.
            double t = std::numeric_limits<double>::quiet_NaN();
            if (auto time = child.GetFirstAttribute("time")) numberOf(time, t);
            addToGrid(p, reach, t, std::numeric_limits<float>::quiet_NaN());
        } else if (name == "Input") {
            auto type = child.GetFirstAttribute("type");
            auto filename = child.GetFirstAttribute("filename");
            if (type && filename && type.Value() == "netcdf") {
                // Checked before the file is resolved, so the message can name the refused input;
                // other input types are passed over silently.
                if (!tree) {
                    reportError("Input " + filename.Value() + " refused: the sounding stream has no grid");
                    continue;
                }
                addTargetFile(SceneFile::Resolve(dir, filename.Value()), reach);
            }
        }
    }
    return this;
}
