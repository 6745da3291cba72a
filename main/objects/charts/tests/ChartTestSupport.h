#ifndef KYRX_OBJECTS_CHARTS_TESTS_CHARTTESTSUPPORT_H
#define KYRX_OBJECTS_CHARTS_TESTS_CHARTTESTSUPPORT_H

// Helpers of the chart tests: GDAL's S-57 tables, chart features made in
// memory through OGR with the field types GDAL's S-57 reader gives them,
// and a scene whose information panel records what it is sent.

#include "engine/scene/Scene3D.h"
#include "objects/ObjectTypes.h"
#include "objects/charts/S57_LayerInfo.h"
#include "objects/charts/S57_object.h"
#include "utilities/ProgramInterp.h"

#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/Layer.h"
#include "kyrx/ogr/SpatialReference.h"

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace charttest {

/// The rows of one of GDAL's S-57 tables (s57objectclasses.csv,
/// s57attributes.csv), each split into its cells; empty when the file is missing.
inline std::vector<std::vector<std::string>> gdalTable(const std::string& name, std::string* where = nullptr)
{
    const char* found = CPLFindFile("gdal", name.c_str());
    std::string path = found ? found : "/usr/share/gdal/" + name;
    if (where) *where = path;
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                cells.emplace_back();
            else if (c != '\r')
                cells.back() += c;
        }
        rows.push_back(cells);
    }
    return rows;
}

/// The attribute types of s57attributes.csv by acronym ("L" list, "E"
/// enumeration, "F" float, "I" integer, "A" or "S" text).
inline const std::map<std::string, std::string>& attributeTypes()
{
    static const std::map<std::string, std::string> types = [] {
        std::map<std::string, std::string> t;
        for (const auto& row : gdalTable("s57attributes.csv"))
            if (row.size() > 3) t[row[2]] = row[3];
        return t;
    }();
    return types;
}

/// Layers and features made in memory, with the fields of the S-57 reader:
/// LNAM text, LNAM_REFS a list of texts, list attributes as comma-separated
/// text, enumerations and integers as integers, floats as reals.
class MemoryCell {
public:
    MemoryCell()
    {
        GDALAllRegister();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("Memory");
        dataset.reset(driver->Create("cell", 0, 0, 0, GDT_Unknown, nullptr));
        wgs84.init();
        wgs84.SetWellKnownGeogCS("WGS84");
    }

    /// The layer of the acronym, with (at least) the attribute fields named.
    OGRLayer* layer(const std::string& acronym, const std::vector<std::string>& fields)
    {
        OGRLayer* l = dataset->GetLayerByName(acronym.c_str());
        if (!l) {
            l = dataset->CreateLayer(acronym.c_str(), wgs84.get(), wkbUnknown, nullptr);
            OGRFieldDefn lnam("LNAM", OFTString);
            l->CreateField(&lnam);
            OGRFieldDefn refs("LNAM_REFS", OFTStringList);
            l->CreateField(&refs);
        }
        for (const std::string& name : fields) {
            if (l->GetLayerDefn()->GetFieldIndex(name.c_str()) >= 0) continue;
            auto t = attributeTypes().find(name);
            const std::string type = t == attributeTypes().end() ? "S" : t->second;
            OGRFieldType kind = OFTString;
            if (type == "E" || type == "I") kind = OFTInteger;
            if (type == "F") kind = OFTReal;
            OGRFieldDefn field(name.c_str(), kind);
            l->CreateField(&field);
        }
        return l;
    }

    /// A feature of the layer with attributes given as text (an absent
    /// name stays unset) and a geometry in WKT (none when empty); LNAM_REFS
    /// takes a comma-separated list.
    kyrx::ogr::Feature feature(const std::string& acronym, const std::map<std::string, std::string>& attributes,
                               const std::string& wkt = "POINT (-70.25 43.5125)")
    {
        std::vector<std::string> names;
        for (const auto& a : attributes)
            if (a.first != "LNAM" && a.first != "LNAM_REFS") names.push_back(a.first);
        OGRLayer* l = layer(acronym, names);
        OGRFeature* f = OGRFeature::CreateFeature(l->GetLayerDefn());
        for (const auto& a : attributes) {
            const int index = f->GetFieldIndex(a.first.c_str());
            if (index < 0) continue;
            if (a.first == "LNAM_REFS") {
                char** list = CSLTokenizeString2(a.second.c_str(), ",", 0);
                f->SetField(index, list);
                CSLDestroy(list);
            } else {
                f->SetField(index, a.second.c_str());
            }
        }
        if (!wkt.empty()) {
            OGRGeometry* g = nullptr;
            OGRGeometryFactory::createFromWkt(wkt.c_str(), wgs84.get(), &g);
            f->SetGeometryDirectly(g);
        }
        EXPECT_EQ(l->CreateFeature(f), OGRERR_NONE);
        return kyrx::ogr::Feature(f);
    }

    kyrx::ogr::Layer handle(const std::string& acronym) { return kyrx::ogr::Layer(dataset->GetLayerByName(acronym.c_str())); }

    std::unique_ptr<GDALDataset> dataset;
    kyrx::ogr::SpatialReference wgs84;
};

/// A fresh feature of the catalogue's scene class for the acronym, read from
/// the feature the way a chart layer reads it (index 0 unless told).
template <class T>
std::unique_ptr<T> made(const std::string& acronym, kyrx::ogr::Feature feature, int index = 0)
{
    installObjectTypes();
    const S57_LayerInfo& row = S57_object::getLayerInfo(acronym);
    Object* created = row.sceneClass() ? row.sceneClass()->instantiate() : new T;
    std::unique_ptr<T> object(dynamic_cast<T*>(created));
    if (!object) {
        delete created;
        object.reset(new T);
    }
    object->InitializeFor(acronym);
    object->ProcessGeometry(feature.GetGeometry(), kyrx::ogr::SpatialReference());
    object->SetAttributes(feature, row, index);
    return object;
}

/// Whether GLUT's fonts can be used here (they need an X display), with
/// GLUT set up on the first call.
bool fontsAvailable();

/// A scene with an interface whose information panel writes down each piece
/// of text it is sent, and whose object tree lists what is published.
class InfoScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        installObjectTypes();
        // Soundings measure their figures in GLUT's fonts as they load.
        if (!fontsAvailable()) GTEST_SKIP() << "needs an X display for GLUT's fonts";
        interp = Tcl_CreateInterp();
        Tcl_Eval(interp, "set pieces {}\nset published {}\n"
                         "proc appendObjectInfo {text} {lappend ::pieces $text}\n"
                         "proc clearObjectInfo {} {set ::pieces {}}\n"
                         "proc addobj {where parent id label type} {lappend ::published $label}\n"
                         "proc removeobj args {}\n");
        setProgramInterp(interp);
        scene.reset(new Scene3D);
    }
    void TearDown() override
    {
        scene.reset();
        setProgramInterp(nullptr);
        if (interp) Tcl_DeleteInterp(interp);
    }
    /// The pieces sent to the panel since the last call.
    std::vector<std::string> pieces()
    {
        std::vector<std::string> out;
        Tcl_Obj* list = Tcl_GetVar2Ex(interp, "pieces", nullptr, TCL_GLOBAL_ONLY);
        int n = 0;
        Tcl_Obj** items = nullptr;
        if (list && Tcl_ListObjGetElements(interp, list, &n, &items) == TCL_OK)
            for (int i = 0; i < n; ++i) out.push_back(Tcl_GetString(items[i]));
        Tcl_SetVar(interp, "pieces", "", TCL_GLOBAL_ONLY);
        return out;
    }
    /// The pieces joined.
    std::string text()
    {
        std::string all;
        for (const std::string& p : pieces()) all += p;
        return all;
    }
    /// The information of a feature's own lines (without the header).
    std::vector<std::string> s57Pieces(S57_object& object)
    {
        pieces();
        object.ShowS57Info(scene.get());
        return pieces();
    }
    std::string published() { return Tcl_GetVar(interp, "published", TCL_GLOBAL_ONLY); }

    Tcl_Interp* interp = nullptr;
    std::unique_ptr<Scene3D> scene;
};

} // namespace charttest

#endif
