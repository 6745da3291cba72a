#ifndef KYRX_BENCH_BIGSCENES_H
#define KYRX_BENCH_BIGSCENES_H

// The big scenes of the frame measurements, and of the fixed pictures of
// them: their files, made from SceneFiles.h, and the Tcl that loads them
// and sets the view. Needs KYRONAX_TESTDATA_DIR, the test data's folder.

#include "SceneFiles.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

/// A scene of many objects, made at a scale of its counts.
struct BigScene {
    std::string name;
    std::string what;
    // Writes the scene's files into the folder; answers the Tcl that loads
    // them (in the folder) and sets the view, or "" when it cannot.
    std::function<std::string(const boost::filesystem::path& dir, double scale)> make;
};

/// A count at the scale, at least 1.
inline long scaled(double count, double scale) { return std::max(1L, std::lround(count * scale)); }

/// The scenes: the empty scene; a public chart cell over a 4096² terrain;
/// 10,000 and 100,000 texts; chart cells of 40,000 and 100,000 features;
/// 10,000 AIS targets; a DXF drawing of 200,000 lines.
inline std::vector<BigScene> bigScenes()
{
    namespace fs = boost::filesystem;
    std::vector<BigScene> all;
    all.push_back({"empty", "the empty scene", [](const fs::path&, double) { return std::string(" "); }});
    all.push_back({"chart-terrain", "the public chart cell AA500001.000 over a terrain of 4096² cells",
                   [](const fs::path& dir, double scale) {
                       const fs::path cell = fs::path(KYRONAX_TESTDATA_DIR) / "s57" / "AA500001.000";
                       if (!fs::exists(cell)) return std::string();
                       fs::copy_file(cell, dir / "AA500001.000", fs::copy_option::overwrite_if_exists);
                       const int n = static_cast<int>(std::max(16L, scaled(4096 * std::sqrt(scale), 1)));
                       // 12 km square, under the middle of the cell.
                       writeBinaryTerrain(dir / "terrain.tarn", n, 12000.0 / n);
                       return std::string("ky loadobject AA500001.000\n"
                                          "set view [ky posable get Window.main xyzphrs]\n"
                                          "ky loadobject terrain.tarn\n"
                                          "lassign $view x y\n"
                                          "ky posable set .Posable.Object.terrain_tarn xyz [expr {$x - 6000}] "
                                          "[expr {$y - 6000}] -100\n"
                                          "ky posable set Window.main xyzphrs {*}$view\n");
                   }});
    for (long texts : {10000L, 100000L})
        all.push_back({"texts-" + std::to_string(texts / 1000) + "k", std::to_string(texts) + " texts",
                       [texts](const fs::path& dir, double scale) {
                           writeTextScene(dir / "texts.kyx", fs::path(), static_cast<int>(scaled(texts, scale)));
                           // Framed as the first object's view frames a drawing.
                           return std::string("ky loadobject texts.kyx\n"
                                              "ky posable set Window.main xyzphrs 500 500 0 20 0 0 0.00025\n");
                       }});
    for (long features : {40000L, 100000L})
        all.push_back({"chart-" + std::to_string(features / 1000) + "k",
                       "a chart cell of " + std::to_string(features) + " features",
                       [features](const fs::path& dir, double scale) {
                           writeHarbourCell(dir / "HARBOUR1.000",
                                                   static_cast<int>(std::max(100L, scaled(features, scale))));
                           return std::string("ky loadobject HARBOUR1.000\n");
                       }});
    all.push_back({"ais-10k", "10000 AIS targets", [](const fs::path& dir, double scale) {
                       writeShipsLog(dir / "ships.log", static_cast<int>(scaled(10000, scale)), 2);
                       std::ofstream(dir / "ships.kyx")
                           << "<KY><Object type=\"Vessel\" label=\"receiver\"><Source type=\"ais\" "
                              "filename=\"ships.log\" preload=\"1\"/></Object></KY>\n";
                       // The view frames the targets, as the first object's
                       // view frames a drawing.
                       return std::string("ky loadobject ships.kyx\n"
                                          "set x0 1e300; set y0 1e300; set x1 -1e300; set y1 -1e300\n"
                                          "foreach t [ky posable list Object.AIS_Targets] {\n"
                                          "    lassign [ky posable get $t xyz] x y\n"
                                          "    set x0 [expr {min($x0, $x)}]; set x1 [expr {max($x1, $x)}]\n"
                                          "    set y0 [expr {min($y0, $y)}]; set y1 [expr {max($y1, $y)}]\n"
                                          "}\n"
                                          "ky posable set Window.main xyzphrs [expr {($x0 + $x1) / 2}] "
                                          "[expr {($y0 + $y1) / 2}] 0 20 0 0 [expr {0.25 / max($x1 - $x0, $y1 - $y0, 1)}]\n");
                   }});
    all.push_back({"dxf-200k", "a DXF drawing of 200000 lines", [](const fs::path& dir, double scale) {
                       writeLinesDrawing(dir / "lines.dxf", scaled(200000, scale));
                       return std::string("ky loadobject lines.dxf\n");
                   }});
    return all;
}

} // namespace bench

#endif
