/*
 * Ties a scene collection to one netCDF file and builds its child objects from scene XML. Load
 * opens the file and parses its "kyx" attribute, while LoadXML starts from an element already
 * parsed; both end in readElement, which settles the file, prints the header summary and then
 * creates the children. The open file is passed to each child's LoadXML, so it has to be valid
 * before the child loop starts. DumpHeader formats the summary, as a notice or into a given
 * stream.
 */
#include "objects/netcdf/NetCDF.h"
#include "objects/netcdf/NetCDFSceneData.h"
#include "utilities/Report.h"

#include "engine/model/ObjectType.h"
#include "engine/scene/SceneFile.h"

#include "kyrx/XmlDoc.h"

#include <boost/filesystem/operations.hpp>

#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace {

const char* const stars = "*********************************************";

// The type word of a variable, the first type that matches.
const char* typeWord(const kyrx::netcdf::Var& v)
{
    // The signed char and char tests stay apart because C++ treats them as distinct types: the
    // first is a netCDF byte, the second text.
    if (v.Type<signed char>()) return "\tbyte ";
    if (v.Type<char>()) return "\tchar ";
    if (v.Type<short>()) return "\tshort ";
    if (v.Type<int>()) return "\tint ";
    if (v.Type<float>()) return "\tfloat ";
    if (v.Type<double>()) return "\tdouble ";
    // Types outside these six, such as netCDF-4 strings, still get a line in the summary.
    return "\t?????? ";
}

} // namespace

NetCDF::NetCDF() : ObjectCollection(1, 513) {}

NetCDF::~NetCDF()
{
    file.Close();
}

void NetCDF::registerType() { ObjectType<NetCDF>::registerAs("NetCDF", "", defaultContextMenu); }

// A container made before the program's types registered registers its type itself.
ObjectRegistrationEntry* NetCDF::getRegistrationEntry()
{
    registerType();
    return ObjectType<NetCDF>::entry();
}

std::string NetCDF::SaveXMLrefusal() const { return NetCDFSceneData::saveRefusal(); }

Object* NetCDF::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File handed)
{
    // A container without its file holds nothing and stands for nothing:
    // it destroys itself, leaving no trace in the scene.
    if (!readElement(node, dir, handed)) {
        // The container must come from new, and callers may go on only with the returned pointer.
        // Load calls readElement directly, so a failed Load leaves the object alive.
        delete this;
        return nullptr;
    }
    return this;
}

bool NetCDF::readElement(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File handed)
{
    Object::LoadXML(node, dir, handed);
    boost::filesystem::path tried;
    // An open file handed down wins over "ncfile", which is then not even looked at.
    if (handed.IsValid()) {
        file = handed;
    } else {
        // A null node yields an empty attribute, so it ends in the same report as a missing
        // "ncfile".
        auto name = node ? node.GetFirstAttribute("ncfile") : kyrx::xml::Base<rapidxml::xml_attribute<char>>();
        if (!name) {
            reportError("Problems getting the netCDF filename");
            return false;
        }
        tried = boost::filesystem::path(name.Value());
        // A relative name counts from the scene's directory: "g.nc" becomes dir / "g.nc".
        if (tried.is_relative()) tried = dir / tried;
        file.OpenReadOnly(tried);
    }
    if (!file.IsValid()) {
        ReportLine(Severity::Error) << "Problems opening " << tried.string();
        return false;
    }
    DumpHeader();
    for (XmlNode child = node.GetFirstNode(""); child; ++child) {
        auto type = child.GetFirstAttribute("type");
        if (!type) continue;
        // A type beginning with "." is an extension, any other a class name.
        const std::string kind = type.Value();
        Object* object = !kind.empty() && kind[0] == '.' ? Object::createFromExtension(kind)
                                                         : Object::createFromClassname(kind);
        if (!object) continue;
        // LoadXML may destroy the object and answer null, as this class does, so its answer
        // replaces the pointer before anything is added.
        object = object->LoadXML(child, dir, file);
        if (object) AddObject(object, 1);
    }
    return true;
}

int NetCDF::Load()
{
    const boost::filesystem::path name = GetFilename();
    if (name.empty()) return 1;
    file.OpenReadOnly(name);
    if (!file.IsValid()) return 1;
    std::string text;
    // A missing attribute and one that throws when read as text both count as a file without a
    // scene, which is a successful load.
    try {
        kyrx::netcdf::Att kyx = file.GetAtt("kyx");
        if (!kyx.IsValid()) return 0;
        text = kyx.As<std::string>(0);
    } catch (const std::exception&) {
        return 0;
    }
    kyrx::xml::Doc doc;
    try {
        doc.Parse(text, SceneFile::KyxAttributeName(name));
    } catch (const std::exception& e) {
        // One line, whatever the text holds: where in it parsing failed.
        reportError(SceneFile::KyxParseFailure(name, e));
        return 1;
    }
    // The file is already open, so readElement takes it as handed down and needs no "ncfile" on
    // the root. Without a KY root nothing is loaded and the answer is still 0.
    if (XmlNode root = doc.GetFirstNode("KY")) readElement(root, name.parent_path(), file);
    return 0;
}

void NetCDF::DumpHeader()
{
    std::ostringstream text;
    // The classic locale keeps digit grouping and decimal commas out of the numbers.
    text.imbue(std::locale::classic());
    DumpHeader(file, text);
    reportNotice(text.str());
}

void NetCDF::DumpHeader(const kyrx::netcdf::File& file, std::ostream& out)
{
    out << stars << "\n*           NetCDF File Header              *\n"
        << stars << "\n";
    out << "netcdf {\ndimensions:\n";
    for (int i = 0; i < file.NumDims(); ++i) {
        kyrx::netcdf::Dim d = file.GetDim(i);
        out << "\t" << d.Name() << " = ";
        if (d.IsUnlimited())
            out << "UNLIMITED ; // (" << d.Size() << " currently)\n";
        else
            out << d.Size() << " ;\n";
    }
    out << "variables:\n";
    // Only attributes of variables are listed; global ones, "kyx" among them, are left out.
    for (int i = 0; i < file.NumVars(); ++i) {
        kyrx::netcdf::Var v = file.GetVar(i);
        out << typeWord(v) << v.Name() << "(";
        for (int k = 0; k < v.NumDims(); ++k) out << (k ? ", " : "") << v.GetDim(k).Name();
        out << ") ;\n";
        for (int l = 0; l < v.NumAtts(); ++l) {
            kyrx::netcdf::Att a = v.GetAtt(l);
            out << "\t\t" << v.Name() << ":" << a.Name() << " = ";
            try {
                if (a.Type<char>()) {
                    // Text is fetched whole with index 0, so an empty attribute is caught first
                    // and printed as "".
                    out << "\"" << (a.NumVals() > 0 ? a.As<std::string>(0) : std::string()) << "\"";
                } else if (a.IsText()) {
                    // netCDF-4 strings, each one quoted.
                    for (long n = 0; n < a.NumVals(); ++n)
                        out << (n ? ", " : "") << "\"" << a.As<std::string>(static_cast<int>(n)) << "\"";
                } else {
                    // Numbers are fetched one by one: 1.5f and 6.f print as "1.5, 6".
                    for (long n = 0; n < a.NumVals(); ++n) out << (n ? ", " : "") << a.As<std::string>(static_cast<int>(n));
                }
            } catch (const std::exception&) {
                // A value that can't be read costs just its own text; the listing goes on with the
                // next attribute.
                out << "??????";
            }
            out << " ;\n";
        }
    }
    out << "}\n"
        << stars << "\n";
    out.flush();
}
