/*
 * Builds an S-57 cell through GDAL: a shape is first written as node and edge records, then a
 * feature record points at them by record type and id. The public calls hand the ids of these
 * primitives to feature, which answers the long name that a later feature can take as a reference,
 * so the feature referred to is written first. One counter numbers primitives and features alike,
 * a second numbers features alone.
 */
#include "testsupport/S57CellWriter.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The object-class codes of GDAL's catalogue, by acronym.
const std::map<std::string, int>& classCodes()
{
    static const std::map<std::string, int> codes = [] {
        std::map<std::string, int> table;
        const char* file = CPLFindFile("gdal", "s57objectclasses.csv");
        // The fixed path serves when GDAL does not find the file itself. If the file does not
        // open, the table stays empty and feature refuses every acronym.
        std::ifstream in(file ? file : "/usr/share/gdal/s57objectclasses.csv");
        std::string line;
        while (std::getline(in, line)) {
            // Code, class name (perhaps quoted, with commas), acronym, ...
            std::vector<std::string> cells;
            std::string cell;
            bool quoted = false;
            for (char c : line) {
                if (c == '"') {
                    quoted = !quoted;
                } else if (c == ',' && !quoted) {
                    cells.push_back(cell);
                    cell.clear();
                } else {
                    cell += c;
                }
            }
            cells.push_back(cell);
            if (cells.size() > 2 && !cells[0].empty() && std::isdigit(static_cast<unsigned char>(cells[0][0])))
                table[cells[2]] = std::atoi(cells[0].c_str());
        }
        return table;
    }();
    return codes;
}

// Also given as text to the driver in the constructor; the two must stay the same.
const int agency = 550;

// Agency, feature number and subdivision in hex, 4 + 8 + 4 digits: feature 1 of agency 550 (0x226)
// is 0226000000010001. The parts must match the AGEN, FIDN and FIDS that feature writes, or
// references would not resolve.
std::string longName(int fidn)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04X%08X%04X", agency, static_cast<unsigned>(fidn), 1u);
    return text;
}

} // namespace

// Without the S57 driver, or when the file cannot be created, dataset stays null: valid answers
// false and the public calls answer empty names.
S57CellWriter::S57CellWriter(const std::string& path, int soundingFactor)
    : dataset(nullptr), nextRecord(1), nextFeature(1)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("S57");
    if (!driver) return;
    const std::string somf = "S57_SOMF=" + std::to_string(soundingFactor);
    const char* options[] = {somf.c_str(), "S57_AGEN=550", nullptr};
    dataset = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, const_cast<char**>(options));
}

S57CellWriter::~S57CellWriter()
{
    close();
}

void S57CellWriter::close()
{
    // Clearing the pointer makes the destructor's call after an explicit close do nothing.
    if (dataset) GDALClose(GDALDataset::ToHandle(dataset));
    dataset = nullptr;
}

// Answers the new record's id, or 0 on failure, which no record has as ids start at 1. Callers
// check dataset first. SetGeometry copies, so the geometry stays the caller's.
int S57CellWriter::node(const char* layerName, int rcnm, const void* geometry)
{
    OGRLayer* layer = dataset->GetLayerByName(layerName);
    OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
    const int id = nextRecord++;
    f->SetField("RCNM", rcnm);
    f->SetField("RCID", id);
    f->SetField("RVER", 1);
    f->SetField("RUIN", 1);
    f->SetGeometry(static_cast<const OGRGeometry*>(geometry));
    const bool ok = layer->CreateFeature(f) == OGRERR_NONE;
    OGRFeature::DestroyFeature(f);
    return ok ? id : 0;
}

// Writes the end nodes first, since the edge names them by id. An open run A B C D gets nodes A
// and D and holds B C; a closed one gets the single node A, used at both ends, and holds B C D.
int S57CellWriter::edge(const std::vector<LonLat>& points, bool closed)
{
    if (points.size() < 2) return 0;
    OGRPoint start(points.front().first, points.front().second);
    const int first = node("ConnectedNode", 120, &start);
    int last = first;
    if (!closed) {
        OGRPoint end(points.back().first, points.back().second);
        last = node("ConnectedNode", 120, &end);
    }
    // The edge holds the points between its two nodes.
    OGRLineString inner;
    const std::size_t stop = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 1; i < stop; ++i) inner.addPoint(points[i].first, points[i].second);
    OGRLayer* layer = dataset->GetLayerByName("Edge");
    OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
    const int id = nextRecord++;
    f->SetField("RCNM", 130);
    f->SetField("RCID", id);
    f->SetField("RVER", 1);
    f->SetField("RUIN", 1);
    for (int end = 0; end < 2; ++end) {
        const std::string n = std::to_string(end);
        f->SetField(("NAME_RCNM_" + n).c_str(), 120);
        f->SetField(("NAME_RCID_" + n).c_str(), end == 0 ? first : last);
        f->SetField(("ORNT_" + n).c_str(), 255);
        f->SetField(("USAG_" + n).c_str(), 255);
        f->SetField(("TOPI_" + n).c_str(), end + 1);
        f->SetField(("MASK_" + n).c_str(), 255);
    }
    f->SetGeometry(&inner);
    const bool ok = layer->CreateFeature(f) == OGRERR_NONE;
    OGRFeature::DestroyFeature(f);
    return ok ? id : 0;
}

std::string S57CellWriter::feature(const std::string& acronym, int primitive,
                                   const std::vector<std::pair<int, int>>& spatial, const Attributes& attributes,
                                   const std::vector<std::string>& references)
{
    if (!dataset) return std::string();
    OGRLayer* layer = dataset->GetLayerByName(acronym.c_str());
    auto code = classCodes().find(acronym);
    if (!layer || code == classCodes().end()) return std::string();
    OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
    const int fidn = nextFeature++;
    f->SetField("RCID", nextRecord++);
    f->SetField("PRIM", primitive);
    f->SetField("GRUP", acronym == "LNDARE" || acronym == "DEPARE" ? 1 : 2);
    f->SetField("OBJL", code->second);
    f->SetField("RVER", 1);
    f->SetField("AGEN", agency);
    f->SetField("FIDN", fidn);
    f->SetField("FIDS", 1);
    // Parallel lists: entry i of each describes the same primitive. An area bounded by edge 7
    // gives 130, 7, 1, 1, 255; a point on node 7 gives 110, 7, 255, 255, 255.
    std::vector<int> rcnm, rcid, ornt, usag, mask;
    for (const auto& s : spatial) {
        rcnm.push_back(s.first);
        rcid.push_back(s.second);
        ornt.push_back(s.first == 130 ? 1 : 255);
        usag.push_back(s.first == 130 && primitive == 3 ? 1 : 255);
        mask.push_back(255);
    }
    const int n = static_cast<int>(spatial.size());
    f->SetField("NAME_RCNM", n, rcnm.data());
    f->SetField("NAME_RCID", n, rcid.data());
    f->SetField("ORNT", n, ornt.data());
    f->SetField("USAG", n, usag.data());
    f->SetField("MASK", n, mask.data());
    // Attributes the object class does not have are left out.
    for (const auto& a : attributes) {
        const int index = f->GetFieldIndex(a.first.c_str());
        if (index >= 0) f->SetField(index, a.second.c_str());
    }
    if (!references.empty()) {
        // CSLAddString may move the list, so its answer replaces it. SetField copies, which leaves
        // the list to be freed here. FFPT_RIND gets one entry per name.
        char** list = nullptr;
        std::vector<int> kinds;
        for (const std::string& r : references) {
            list = CSLAddString(list, r.c_str());
            kinds.push_back(2);
        }
        f->SetField("LNAM_REFS", list);
        f->SetField("FFPT_RIND", static_cast<int>(kinds.size()), kinds.data());
        CSLDestroy(list);
    }
    const bool ok = layer->CreateFeature(f) == OGRERR_NONE;
    OGRFeature::DestroyFeature(f);
    return ok ? longName(fidn) : std::string();
}

std::string S57CellWriter::point(const std::string& acronym, double lon, double lat, const Attributes& attributes,
                                 const std::vector<std::string>& references)
{
    if (!dataset) return std::string();
    OGRPoint p(lon, lat);
    const int id = node("IsolatedNode", 110, &p);
    return feature(acronym, 1, {{110, id}}, attributes, references);
}

std::string S57CellWriter::soundings(const std::vector<std::array<double, 3>>& points, const Attributes& attributes)
{
    if (!dataset) return std::string();
    OGRMultiPoint group;
    // The group takes ownership of each new point and frees it with itself; all the soundings
    // share one node record.
    for (const auto& p : points) group.addGeometryDirectly(new OGRPoint(p[0], p[1], p[2]));
    const int id = node("IsolatedNode", 110, &group);
    return feature("SOUNDG", 1, {{110, id}}, attributes, {});
}

std::string S57CellWriter::line(const std::string& acronym, const std::vector<LonLat>& points,
                                const Attributes& attributes)
{
    if (!dataset) return std::string();
    const int id = edge(points, false);
    return feature(acronym, 2, {{130, id}}, attributes, {});
}

std::string S57CellWriter::area(const std::string& acronym, const std::vector<LonLat>& ring,
                                const Attributes& attributes)
{
    if (!dataset) return std::string();
    // edge closes the ring through its shared node, so a repeated first point is dropped: A B C A
    // becomes node A with B C between. Only an exact repeat is noticed.
    std::vector<LonLat> open = ring;
    if (open.size() > 1 && open.front() == open.back()) open.pop_back();
    const int id = edge(open, true);
    return feature(acronym, 3, {{130, id}}, attributes, {});
}
