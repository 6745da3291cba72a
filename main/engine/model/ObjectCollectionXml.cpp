// Scene XML below a collection: the element run reader and the writers.
#include "engine/model/ObjectCollection.h"

#include "engine/model/ObjectScene.h"
#include "engine/model/ObjectSceneXml.h"
#include "engine/model/SceneFilePaths.h"
#include "engine/texture/TextureMap.h"
#include "utilities/LoadMessages.h"
#include "utilities/MarkupText.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/FromText.h"
#include "kyrx/IsTrue.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/XmlParseError.h"

#include <boost/filesystem/operations.hpp>

#include <set>
#include <sstream>
#include <string>

namespace {

// A new object for a type: a leading "." names a file extension.
Object* newObjectOfType(const std::string& type)
{
    if (!type.empty() && type[0] == '.') return Object::createFromExtension(type);
    return Object::createFromClassname(type);
}

// Whether a keyword file of the object's type, saved now, would give the
// object back whole: its type writes one under an extension of its own, and
// its scene element holds nothing beyond the attributes every object has.
bool keywordFileKeepsAll(Object& object, const std::string& dir)
{
    ObjectRegistrationEntry* entry = object.getRegistrationEntry();
    if (!object.writesOwnFormat() || !entry || entry->extension.empty()) return false;
    XmlElement own("Object"), common("Object");
    object.SaveXMLattributes(own, dir);
    object.Object::SaveXMLattributes(common, dir);
    return own.attributes() == common.attributes() && own.children().empty() && own.text().empty();
}

// Whether the Object element written for a plain collection says more
// than a Collection element can: anything beside its type, label and
// priority. One that names a file is never needed (the file would be read
// into the enclosing collection).
bool needsObjectElement(const XmlElement& element)
{
    if (element.name() != "Object" || element.has("filename")) return false;
    for (const auto& attribute : element.attributes())
        if (attribute.first != "type" && attribute.first != "label" && attribute.first != "priority") return true;
    return !element.children().empty() || !element.text().empty();
}

} // namespace

Object* ObjectCollection::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object* answer = nullptr;
    // A load of a scene file that has passed its include limit reads no
    // further (SceneFilePaths).
    for (; node && !SceneFilePaths::cutShort(); ++node) {
        if (node.GetPtr()->type() != rapidxml::node_element) continue;
        const std::string name = node.Name();
        if ((name == "Object" || name == "Collection") && !SceneFilePaths::admitElement()) break;
        // Each element is a part of the file's load: an Object that makes
        // nothing is one line, whatever else fails in the file.
        LoadMessages element(LoadMessages::Warnings::Told, LoadMessages::Kind::Part);
        if (name == "Texture") {
            ObjectScene::installed().readTexture(node, dir, file);
        } else if (name == "Object") {
            answer = LoadXMLObject(node, dir, file);
            if (!answer) element.failed(std::string());
        } else if (name == "Collection") {
            ObjectCollection* collection = new ObjectCollection(1, 0);
            answer = collection;
            if (auto a = node.GetFirstAttribute("label")) collection->SetLabel(a.Value());
            if (auto a = node.GetFirstAttribute("priority")) {
                try {
                    collection->setPriority(kyrx::FromText<float>(a.Value()));
                } catch (const std::exception&) {
                    ReportLine(Severity::Warning) << "Collection priority \"" << a.Value() << "\" is not a number; ignored";
                }
            }
            collection->LoadXML(node.GetFirstNode(), dir, file);
            AddObject(collection, 1);
        } else if (name == "Script") {
            ObjectScene::installed().readScript(node, dir, file);
        } else if (name == "Animator") {
            ObjectScene::installed().readAnimator(node, dir, file);
        }
    }
    return answer;
}

Object* ObjectCollection::LoadXMLObject(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object* object = nullptr;
    if (auto type = node.GetFirstAttribute("type")) {
        object = newObjectOfType(type.Value());
        if (!object) {
            ReportLine(Severity::Error) << "Error creating object of type " << type.Value()
                                        << SceneFilePaths::ElementPlace(node);
            return nullptr;
        }
        if (ObjectCollection* collection = dynamic_cast<ObjectCollection*>(object)) {
            // A plain collection reads the children of its own element
            // rather than the element again.
            if (collection->isPlainGrouping()) {
                collection->Object::LoadXML(node, dir, file);
                collection->LoadXML(node.GetFirstNode(), dir, file);
            } else {
                // A collection of its own kind that cannot use its element
                // destroys itself and answers null.
                object = object->LoadXML(node, dir, file);
                if (!object) return nullptr;
            }
        } else {
            // An object whose element it cannot use destroys itself and
            // answers null: nothing is added.
            object = object->LoadXML(node, dir, file);
            if (!object) return nullptr;
        }
        // How the element turns the object without a local_orientation is
        // its own.
        if (!node.GetFirstAttribute("local_orientation")) object->sceneXml().keepOwnOrientation();
    } else if (auto name = node.GetFirstAttribute("filename")) {
        boost::filesystem::path path = SceneFilePaths::Resolve(dir, name.Value());
        const std::string extension = path.extension().string();
        if (extension.empty()) return nullptr;
        if (extension == ".kyx") {
            Object* last = LoadXML(path);
            if (last) last->Object::LoadXML(node, dir, file);
            return last;
        }
        object = ObjectScene::installed().loadObject(path);
        if (!object) return nullptr;
        object->Object::LoadXML(node, dir, file);
        if (ObjectCollection* collection = dynamic_cast<ObjectCollection*>(object)) collection->applyLayersShown(node);
    } else {
        return nullptr;
    }
    ObjectCollection* home = object->getParent() ? object->getParent() : this;
    home->AddObject(object, 1);
    // Being added switches the press-2 response off; what the element
    // asked for holds (its word was reported, if need be, as it was read).
    if (auto asked = node.GetFirstAttribute("respondToPress2")) {
        const bool on = kyrx::IsTrue(asked.Value());
        object->setRespondToPress2(on ? 1 : 0);
        if (on)
            object->respondTo(32);
        else
            object->ignore(32);
    }
    return object;
}

Object* ObjectCollection::LoadXML(const boost::filesystem::path& file)
{
    SceneFilePaths::Reading reading(file);
    if (reading.refused()) return nullptr;
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(file, error)) {
        ReportLine(Severity::Error) << "Scene file " << file.string() << " not found";
        return nullptr;
    }
    kyrx::xml::Doc doc;
    try {
        doc.ParseFile(file);
    } catch (const std::exception& e) {
        ReportLine(Severity::Error) << "Error parsing " << file.string() << ": " << kyrx::xml::ParseError::Describe(e);
        return nullptr;
    }
    XmlNode root = doc.GetFirstNode("KY");
    if (!root) return nullptr;
    return LoadXML(root.GetFirstNode(), file.parent_path(), kyrx::netcdf::File());
}

void ObjectCollection::SaveXML(std::FILE* out, const boost::filesystem::path& dir)
{
    if (!out) return;
    // Only the scene's root, a plain collection without parent, writes its
    // children without an element of its own.
    if (parent || !isPlainGrouping()) {
        Object::SaveXML(out, dir);
        return;
    }
    XmlElement holder("KY");
    SaveXMLChildren(holder, dir);
    for (const XmlElement& element : holder.children()) element.write(out);
}

bool ObjectCollection::SaveXMLelement(XmlElement& parentElement, const boost::filesystem::path& dir)
{
    if (!isPlainGrouping()) return Object::SaveXMLelement(parentElement, dir);
    if (isGoing()) return true;
    // The element reader gives a Collection its label and priority, and an
    // Object element of the collection's type every attribute an object
    // has: where the collection stands, how it is turned, whether it is
    // shown. The Collection element is written where it says all there is.
    XmlElement holder("KY");
    Object::SaveXMLelement(holder, dir);
    XmlElement element = holder.children().empty() ? XmlElement("Collection") : holder.children().front();
    if (!needsObjectElement(element)) {
        element = XmlElement("Collection");
        if (!GetLabel().empty()) element.set("label", GetLabel());
        if (getPriority() != 0.0f) element.set("priority", getPriority());
    }
    const bool all = SaveXMLChildren(element, dir);
    parentElement.add(std::move(element));
    return all;
}

void ObjectCollection::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    writeLayersShown(element);
}

void ObjectCollection::writeLayersShown(XmlElement& element)
{
    if (shownAtLoad.empty()) return;
    std::string shown, hidden;
    forEachChild([&](Object* child) {
        const std::string name = child->GetLabel();
        const bool visible = child->isVisible();
        const auto atLoad = shownAtLoad.find(name);
        if (name.empty() || name.find(';') != std::string::npos || (atLoad != shownAtLoad.end() && atLoad->second == visible))
            return;
        std::string& list = visible ? shown : hidden;
        list += (list.empty() ? "" : ";") + name;
    });
    if (!shown.empty()) element.set("shownLayers", shown);
    if (!hidden.empty()) element.set("hiddenLayers", hidden);
}

void ObjectCollection::noteLayersShown()
{
    shownAtLoad.clear();
    forEachChild([this](Object* child) { shownAtLoad.emplace(child->GetLabel(), child->isVisible()); });
}

void ObjectCollection::applyLayersShown(XmlNode node)
{
    for (const char* list : {"shownLayers", "hiddenLayers"}) {
        auto a = node.GetFirstAttribute(list);
        if (!a) continue;
        std::set<std::string> names;
        std::istringstream in(a.Value());
        for (std::string name; std::getline(in, name, ';');) names.insert(name);
        const bool shown = list[0] == 's';
        forEachChild([&](Object* child) {
            if (!names.count(child->GetLabel())) return;
            if (shown)
                child->SetVisible(-1);
            else
                child->SetInvisible(-1);
        });
    }
}

bool ObjectCollection::SaveXMLChildren(XmlElement& element, const boost::filesystem::path& dir)
{
    bool all = true;
    forEachChild([&](Object* child) {
        if (!child->SaveXMLelement(element, dir)) all = false;
    });
    return all;
}

void ObjectCollection::WriteToScene(std::string dir)
{
    Tcl_Interp* interp = programInterp();
    if (!interp) return;
    // Each line is one literal word: nothing in it is substituted.
    const auto writeLine = [interp](const std::string& line) {
        Tcl_Obj* outfile = Tcl_GetVar2Ex(interp, "outfile", nullptr, TCL_GLOBAL_ONLY);
        evalWords(interp, {"puts", outfile ? Tcl_GetString(outfile) : "", line});
    };
    forEachChild([&](Object* child) {
        if (child->isGoing()) return;
        // A child without a file of its own whose type keeps its data in its
        // scene element, or has no keyword file to name, is written as that
        // element (as a saved scene writes it), so that the scene gives it
        // back; one that cannot be is left out, with the reason. So is one
        // that a saved scene leaves out (a grid made in memory): no keyword
        // file is written for it. A plain collection, which would be a
        // Collection element, stays out of a built scene and is said to.
        const ObjectCollection* collection = dynamic_cast<const ObjectCollection*>(child);
        if (child->GetFilename().empty() && !(collection && collection->isPlainGrouping()) &&
            (!child->SaveXMLrefusal().empty() || !keywordFileKeepsAll(*child, dir))) {
            XmlElement holder("KY");
            if (!child->SaveXMLelement(holder, dir)) {
                for (const std::string& unwritten : ObjectSceneXml::takeUnwritten())
                    ReportLine(Severity::Error) << "The scene being built lacks " << unwritten;
                return;
            }
            for (const XmlElement& element : holder.children()) {
                std::string text = element.str();
                while (!text.empty() && text.back() == '\n') text.pop_back();
                writeLine("\t" + text);
            }
            return;
        }
        // The line names the child's file, which brings it back: a child
        // whose save failed is named only by the file it was read from,
        // which the refused save left as it was; without one it is left out.
        const boost::filesystem::path before = child->GetFilename();
        bool saved = true;
        if (before.empty() || child->wasEdited()) saved = child->save(dir) == 0;
        const boost::filesystem::path file = child->GetFilename();
        boost::system::error_code error;
        if (!saved && (before.empty() || file != before || !boost::filesystem::is_regular_file(file, error))) {
            ObjectRegistrationEntry* entry = child->getRegistrationEntry();
            const std::string refusal = child->saveRefusal();
            ReportLine(Severity::Error) << "The scene being built lacks " << child->GetLabel() << " ("
                                        << (entry ? entry->className : std::string("no type")) << "): "
                                        << (refusal.empty() ? "it could not be saved" : refusal);
            return;
        }
        std::string texture = child->GetCustomTexture() ? child->GetCustomTexture()->GetLabel() : "default";
        std::string line = "\t<Object filename=\"" +
            escapeMarkup(SceneFilePaths::SavedName(dir, file).string()) +
            "\" label=\"" + escapeMarkup(child->GetLabel()) + "\" texture=\"" +
            escapeMarkup(texture) + "\"";
        // Where it stands and how it is turned, which its file may not
        // say, as a saved scene writes them.
        const auto three = [](double a, double b, double c) {
            return "\"" + XmlElement::number(a) + " " + XmlElement::number(b) + " " + XmlElement::number(c) + "\"";
        };
        if (child->getPosable()) {
            const kyrx::Point<double> at = child->GetPosition();
            line += " local_origin=" + three(at[0], at[1], at[2]);
        }
        double angles[3];
        if (child->sceneXml().turnedSince(angles)) line += " local_orientation=" + three(angles[0], angles[1], angles[2]);
        if (child->getTransparencyLevel() != 0)
            line += " transparency=\"" + std::to_string(child->getTransparencyLevel()) + "\"";
        line += "/>";
        writeLine(line);
    });
}
