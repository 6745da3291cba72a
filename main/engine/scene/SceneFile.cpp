#include "engine/scene/SceneFile.h"

#include "engine/animation/Animator.h"
#include "engine/event/Neighborhood.h"
#include "utilities/DottedAddress.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectSceneXml.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneTextures.h"
#include "engine/scene/SceneWindows.h"
#include "engine/texture/TextureMap.h"
#include "utilities/EngineContext.h"
#include "utilities/LoadMessages.h"
#include "utilities/MarkupText.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/RegularFile.h"
#include "kyrx/ReplacingFile.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/XmlParseError.h"
#include "kyrx/netcdf/Att.h"

#include <boost/filesystem/operations.hpp>
#include <ogr_spatialref.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// Whether the file's text begins as XML does, with '<' after blanks and a
// UTF-8 byte-order mark: such a file is no netCDF file (their first bytes
// are "CDF" or HDF5's signature), so netCDF, whose library starts up at its
// first open, need not be asked.
bool startsAsXml(const boost::filesystem::path& file)
{
    std::string refusal;
    std::FILE* in = kyrx::RegularFile::Open(file, "rb", refusal);
    if (!in) return false;
    unsigned char start[64];
    const std::size_t n = std::fread(start, 1, sizeof start, in);
    std::fclose(in);
    std::size_t i = (n >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) ? 3 : 0;
    while (i < n && (start[i] == ' ' || start[i] == '\t' || start[i] == '\r' || start[i] == '\n')) ++i;
    return i < n && start[i] == '<';
}

std::string literal(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (const std::string& word : words)
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(word.c_str(), static_cast<int>(word.size())));
    std::string text = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return text;
}

// Writes one line to the channel in the variable outfile; the text is
// written literally.
void putLine(Tcl_Interp* interp, const std::string& line)
{
    Tcl_Obj* outfile = Tcl_GetVar2Ex(interp, "outfile", nullptr, TCL_GLOBAL_ONLY);
    evalWords(interp, {"puts", outfile ? Tcl_GetString(outfile) : "", line});
}

// The object a scene read into an empty scene is framed by: the last one
// it made, or, when that has no extent of its own (a text, a model, a
// measuring post), the last one before it that has.
Object* framedObject(ObjectCollection& root, Object* last)
{
    if (!last || last->getPreferredScale() != 0) return last;
    Object* framed = last;
    root.Reset();
    for (Object* object = root.GetObjectPtr(); object; object = root.Next())
        if (object->getPreferredScale() != 0) framed = object;
    return framed;
}

// Why a script file is not sourced: what it is, when it is no regular file
// or no text, and its size, when larger than a file read whole may be or
// than Tcl holds in one value (up to two bytes there for each of the
// file's, as Tcl takes bytes that are no UTF-8); empty when it may be.
std::string scriptRefusal(const std::string& path)
{
    std::string refusal = kyrx::RegularFile::WholeRefusal(path);
    if (!refusal.empty()) return refusal;
    boost::system::error_code error;
    const std::uintmax_t bytes = boost::filesystem::file_size(path, error);
    const std::uintmax_t tclMost = std::numeric_limits<int>::max() / 2;
    if (!error && bytes > tclMost)
        return "a file of " + std::to_string(bytes) + " bytes, more than the " + std::to_string(tclMost) +
            " bytes of a script Tcl reads";
    std::string opened;
    std::FILE* file = kyrx::RegularFile::Open(path, "rb", opened);
    if (!file) return opened;
    const bool text = kyrx::RegularFile::BeginsAsText(file);
    std::fclose(file);
    return text ? std::string() : "not a script: its first line holds a zero byte";
}

std::string textureFile(const std::string& dir, const boost::shared_ptr<TextureMap>& texture)
{
    return SceneFilePaths::SavedName(dir, texture->GetFilename()).string();
}

// The scale the last root read gave, as it gave it; empty when none did.
std::string& givenScale()
{
    static std::string text;
    return text;
}

// The main window's scale and its view's home scale.
void setMainViewScale(double scale)
{
    PosableStateBase* pose = SceneWindows::installed().mainView();
    if (!pose) return;
    pose->setScale(scale, PoseMask::CurrentScale);
    pose->setScale(scale, 0x40003f);
}

} // namespace

std::string SceneFile::KyxAttributeName(const boost::filesystem::path& file)
{
    return "the kyx attribute of netCDF file " + file.string();
}

std::string SceneFile::KyxParseFailure(const boost::filesystem::path& file, const std::exception& failure)
{
    // The line of a parse error is one of the attribute's text.
    const bool parse = dynamic_cast<const kyrx::xml::ParseError*>(&failure) != nullptr;
    return "Error parsing " + KyxAttributeName(file) + ": " + kyrx::xml::ParseError::Describe(failure) +
        (parse ? " of the attribute" : "");
}

bool SceneFile::ParseScale(const std::string& text, double& scale)
{
    float n = 0.0f, d = 1.0f;
    int read = std::sscanf(text.c_str(), "%f:%f", &n, &d);
    if (read < 1) return false;
    if (read < 2) d = 1.0f;
    if (!(n > 0.0f) || !(d > 0.0f) || !std::isfinite(n) || !std::isfinite(d)) return false;
    double s = static_cast<double>(n) / static_cast<double>(d);
    if (!std::isfinite(s) || s <= 0.0) return false;
    scale = s;
    return true;
}

SceneFile::Settings SceneFile::ReadSettings(XmlNode root)
{
    Settings settings;
    if (XmlAttribute a = root.GetFirstAttribute("bgcolor")) {
        std::istringstream in(a.Value());
        in.imbue(std::locale::classic());
        double rgb[3];
        if (in >> rgb[0] >> rgb[1] >> rgb[2]) {
            settings.hasBackground = true;
            for (int i = 0; i < 3; ++i) settings.background[i] = rgb[i];
        } else {
            ReportLine(Severity::Warning) << "bgcolor \"" << a.Value() << "\" needs three numbers; ignored";
        }
    }
    if (XmlAttribute a = root.GetFirstAttribute("scale")) {
        if (ParseScale(a.Value(), settings.scale)) {
            settings.hasScale = true;
            settings.scaleText = a.Value();
        } else {
            ReportLine(Severity::Warning) << "scale \"" << a.Value() << "\" is not a positive scale; ignored";
        }
    }
    if (XmlAttribute a = root.GetFirstAttribute("spatial_reference")) {
        settings.hasSpatialReference = true;
        settings.spatialReference = a.Value();
    }
    return settings;
}

void SceneFile::ApplySettings(const Settings& settings)
{
    if (settings.hasBackground)
        SceneWindows::installed().setMainBackground(settings.background[0], settings.background[1], settings.background[2]);
    if (settings.hasScale) {
        setMainViewScale(settings.scale);
        givenScale() = settings.scaleText;
    }
    if (settings.hasSpatialReference && Scene3D::mainScene) {
        kyrx::ogr::SpatialReference reference;
        reference.init();
        if (reference.SetFromUserInput(settings.spatialReference) == OGRERR_NONE)
            Scene3D::mainScene->setSpatialReference(reference, false);
        else
            ReportLine(Severity::Warning) << "Unusable spatial_reference \"" << settings.spatialReference << "\"";
    }
}

void SceneFile::ProcessKY(XmlNode root)
{
    ApplySettings(ReadSettings(root));
}

bool SceneFile::LoadXML(const boost::filesystem::path& file, Tcl_Interp*, ObjectCollection* collection)
{
    Reading reading(file);
    if (reading.refused()) return false;
    kyrx::netcdf::File netcdf = startsAsXml(file) ? kyrx::netcdf::File() : kyrx::netcdf::File(file);
    kyrx::xml::Doc doc;
    if (!netcdf.IsValid()) {
        try {
            doc.ParseFile(file);
        } catch (const kyrx::xml::ParseError& e) {
            // A file that starts as XML is one that goes wrong further on
            // (cut short, a tag left open): where, is said.
            if (!startsAsXml(file)) {
                ReportLine(Severity::Error) << "Not a netCDF or xml file: " << file.string();
            } else {
                ReportLine line(Severity::Error);
                line << "Error in xml file " << file.string() << " at line " << e.Line() << ": ";
                if (e.AtEnd() && !e.TooDeep())
                    line << "the file is cut short (" << e.what() << ")";
                else
                    line << e.what();
            }
            return false;
        } catch (const std::exception& e) {
            ReportLine(Severity::Error) << "Could not read scene file: " << e.what();
            return false;
        }
    } else {
        std::string text;
        try {
            kyrx::netcdf::Att kyx = netcdf.GetAtt("kyx");
            if (!kyx.IsValid()) throw std::runtime_error("no kyx");
            // The scene is text: a char attribute or a netCDF-4 string. One of
            // another type (a number) is there but holds no scene text.
            if (!kyx.IsText()) {
                ReportLine(Severity::Error) << "kyx attribute is not text in netCDF file: " << file.string();
                return false;
            }
            text = kyx.As<std::string>(0);
        } catch (const std::exception&) {
            ReportLine(Severity::Error) << "kyx attribute not found in netCDF file: " << file.string();
            return false;
        }
        try {
            doc.Parse(text, KyxAttributeName(file));
        } catch (const std::exception& e) {
            reportError(KyxParseFailure(file, e));
            return false;
        }
    }
    XmlNode root = doc.GetFirstNode("KY");
    if (!root) {
        ReportLine(Severity::Error) << "KY root not found in xml file: " << file.string();
        return false;
    }
    Scene3D* scene = Scene3D::mainScene;
    ObjectCollection* target = collection;
    if (!target && scene) target = scene->getRootCollection();
    if (!target) return false;
    const bool emptyRoot = scene && target == scene->getRootCollection() && target->IsEmpty();
    ProcessKY(root);
    if (!netcdf.IsValid()) netcdf = kyrx::netcdf::File();
    Object* answer = target->LoadXML(root.GetFirstNode(), file.parent_path(), netcdf);
    if (!answer) return false;
    if (scene) {
        scene->PostAddObject(answer);
        if (emptyRoot) scene->applyFirstObjectView(framedObject(*target, answer));
    }
    return true;
}

void SceneFile::LoadXMLTexture(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File)
{
    XmlAttribute name = element.GetFirstAttribute("filename");
    if (!name) {
        ReportLine(Severity::Warning) << "XML texture support still under construction...\n";
        return;
    }
    SceneTextures& textures = SceneTextures::main();
    const boost::filesystem::path file = Resolve(dir, name.Value());
    // A picture that does not load is one line, with its reader's reason.
    LoadMessages loading;
    boost::shared_ptr<TextureMap> texture = textures.LoadTexture(file, programInterp());
    if (!texture) {
        const std::string reason = loading.toldByCaller();
        reportError("Could not load the texture " + file.string() + (reason.empty() ? "" : ": " + reason));
        return;
    }
    loading.succeeded();
    if (XmlAttribute label = element.GetFirstAttribute("label")) texture->SetLabel(label.Value());
    // A texture of a label the scene has is the texture of that label,
    // unless it takes the place of the built-in table.
    texture = textures.RegisterRead(texture);
    if (element.GetFirstAttribute("default")) textures.SetDefaultSlotContent(texture);
}

bool SceneFile::LoadXMLScript(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File)
{
    Tcl_Interp* interp = programInterp();
    bool named = false;
    if (XmlAttribute name = element.GetFirstAttribute("filename")) {
        named = true;
        std::string path = Resolve(dir, name.Value()).string();
        // Tcl reads a script whole: a named pipe or a device is refused, and
        // so is a file larger than a file read whole may be. (source opens
        // the file by its name itself, so it is looked at by name first.)
        const std::string refusal = scriptRefusal(path);
        if (!refusal.empty()) {
            ReportLine(Severity::Error) << "Script file " << path << ": " << refusal;
        } else if (interp) {
            Tcl_SetVar(interp, "kySourceFile", path.c_str(), TCL_GLOBAL_ONLY);
            if (evalWords(interp, {"source", path}) != TCL_OK)
                ReportLine(Severity::Error) << Tcl_GetStringResult(interp);
        }
    }
    // The whole text content: a script holding < or & comes in CDATA.
    std::string text = element.Text();
    if (!text.empty() && interp) {
        if (Tcl_EvalEx(interp, text.c_str(), -1, TCL_EVAL_GLOBAL) != TCL_OK)
            ReportLine(Severity::Error) << Tcl_GetStringResult(interp);
    }
    return named;
}

void SceneFile::LoadXMLAnimator(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    XmlAttribute type = element.GetFirstAttribute("type");
    if (!type) {
        ReportLine(Severity::Error) << "No animator type given in XML Animator tag!" << ElementPlace(element);
        return;
    }
    Animator* animator = Animator::createFromClassname(type.Value());
    if (!animator) {
        ReportLine(Severity::Error) << "Invalid Animator type " << type.Value() << " in XML file."
                                    << ElementPlace(element);
        return;
    }
    animator->LoadXML(element, dir, file);
}

void SceneFile::SaveXMLAnimators(std::FILE* out)
{
    DottedAddress* animators = animatorNeighborhood();
    for (int i = 0; animators && i < animators->getNumChildren(); ++i)
        if (Animator* animator = dynamic_cast<Animator*>(animators->getChild(i)->getItem()))
            std::fputs(animator->xmlElement().c_str(), out);
}

std::string SceneFile::RootAttributes()
{
    std::vector<std::pair<std::string, std::string>> attributes;
    const float* background = engineContext.windowBackground;
    if (background[0] != 0 || background[1] != 0 || background[2] != 0)
        attributes.emplace_back("bgcolor", XmlElement::number(background[0]) + " " + XmlElement::number(background[1]) +
                                               " " + XmlElement::number(background[2]));
    if (!givenScale().empty()) attributes.emplace_back("scale", givenScale());
    if (Scene3D::mainScene)
        if (const kyrx::ogr::SpatialReference reference = Scene3D::mainScene->getSpatialReference())
            attributes.emplace_back("spatial_reference", reference.exportToUserInput());
    std::string text;
    for (const auto& attribute : attributes) text += " " + attribute.first + "=\"" + xmlText(attribute.second, true) + "\"";
    return text;
}

bool SceneFile::SaveScene(Tcl_Interp*, const boost::filesystem::path& fileName, const boost::filesystem::path& dir,
                          ObjectCollection* root, std::string* problem)
{
    // The scene is written into a file of its own beside the one it
    // replaces, which it takes the place of only when it is whole: a save
    // that fails, or one of another program at the same time, never leaves
    // a part of a scene.
    kyrx::ReplacingFile file(fileName);
    std::FILE* out = file.Stream();
    if (!out) {
        // The system's reason goes with it: a missing folder, no permission.
        const std::string text = "Could not write scene file " + fileName.string() + ": " + file.Failure();
        ReportLine(Severity::Error) << text;
        if (problem) *problem = text;
        return false;
    }
    ObjectSceneXml::takeUnwritten();
    const SceneFilePaths::Writing writing(fileName);
    std::fputs(("<?xml version=\"1.0\"?>\n<KY" + RootAttributes() + ">\n").c_str(), out);
    const SceneTextures& textures = SceneTextures::main();
    for (const auto& entry : textures.getById()) {
        const boost::shared_ptr<TextureMap>& texture = entry.second;
        // A texture without a file (the built-in colour table) is made
        // anew by the reading program; no element could bring it back.
        if (!texture || texture->GetFilename().empty()) continue;
        std::fprintf(out, "<Texture filename=\"%s\" label=\"%s\" ",
                     escapeMarkup(textureFile(dir.string(), texture)).c_str(),
                     escapeMarkup(texture->GetLabel()).c_str());
        if (textures.isDefault(texture)) std::fputs("default=\"true\" ", out);
        std::fputs("/>\n", out);
    }
    if (root) root->SaveXML(out, dir);
    SaveXMLAnimators(out);
    std::fputs("</KY>\n", out);
    if (!file.Commit()) {
        const std::string text = "Could not write all of scene file " + fileName.string() + ": " + file.Failure();
        ReportLine(Severity::Error) << text;
        if (problem) *problem = text;
        return false;
    }
    const std::vector<std::string> unwritten = ObjectSceneXml::takeUnwritten();
    if (unwritten.empty()) return true;
    std::string names;
    for (const std::string& name : unwritten) names += (names.empty() ? "" : "; ") + name;
    const std::string text = "Scene file " + fileName.string() + " lacks objects that cannot be written: " + names;
    ReportLine(Severity::Error) << text;
    if (problem) *problem = text;
    return false;
}

void SceneFile::BuildScene(Tcl_Interp* interp, const std::string& dir, ObjectCollection* root)
{
    if (!interp) return;
    putLine(interp, "<?xml version=\"1.0\"?>\n<KY" + RootAttributes() + ">");
    const SceneTextures& textures = SceneTextures::main();
    for (const auto& entry : textures.getById()) {
        const boost::shared_ptr<TextureMap>& texture = entry.second;
        if (!texture || texture->GetFilename().empty()) continue;
        std::string line = "\t<Texture filename=\"" + escapeMarkup(textureFile(dir, texture)) + "\" label=\"" +
            escapeMarkup(texture->GetLabel()) + "\"";
        if (textures.isDefault(texture)) line += " default=\"true\"";
        line += "/>";
        putLine(interp, line);
    }
    if (root) root->WriteToScene(dir);
    // The view's values are read now and written into the script.
    std::string view, home;
    if (evalWords(interp, {"ky", "posable", "get", "Window.main", "xyzhpS"}) == TCL_OK)
        view = Tcl_GetStringResult(interp);
    if (evalWords(interp, {"ky", "posable", "get", "Window.main", "HxyzhpS"}) == TCL_OK)
        home = Tcl_GetStringResult(interp);
    Tcl_ResetResult(interp);
    putLine(interp, "\t<Script>" + escapeMarkup(literal(interp, {"ky", "posable", "set", "Window.main", "xyzhpS"}) + " " + view));
    putLine(interp, "\t\t" + escapeMarkup(literal(interp, {"ky", "posable", "set", "Window.main", "HxyzhpS"}) + " " + home) + "</Script>");
    putLine(interp, "</KY>");
}
