#ifndef KYRX_BENCH_SCENEMAKERS_H
#define KYRX_BENCH_SCENEMAKERS_H

// The generated scenes the speed measurements share: a chart cell of many
// features, an AIS log of many ships with the vessel that preloads it, and
// a scene file of many texts.

#include "testsupport/NmeaSentence.h"
#include "testsupport/S57CellWriter.h"

#include <boost/filesystem/path.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace bench {

/// The corner of the generated harbour.
constexpr double west = -70.6, south = 41.9;

struct CellCounts {
    int features = 0;
    int soundings = 0;
};

/// A harbour-like S-57 cell of about `total` features: sounding groups,
/// buoys with their lights, beacons, land and depth areas, depth contours,
/// buildings, landmarks and restricted areas, spread over 0.2 by 0.2
/// degrees: charts_bench's cell.
inline CellCounts writeHarbour(const boost::filesystem::path& path, int total)
{
    CellCounts counts;
    S57CellWriter w(path.string());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(0.0, 0.2), depth(0.5, 60.0), unit(0.0, 1.0);
    auto place = [&] { return S57CellWriter::LonLat(west + along(random), south + along(random)); };
    auto ring = [&](S57CellWriter::LonLat c, double r, int n) {
        std::vector<S57CellWriter::LonLat> points;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, k = r * (0.7 + 0.3 * unit(random));
            points.emplace_back(c.first + k * std::cos(a), c.second + k * std::sin(a));
        }
        return points;
    };
    const int groups = total * 40 / 100, buoys = total * 10 / 100, beacons = total * 5 / 100;
    const int land = total * 8 / 100, depths = total * 10 / 100, contours = total * 8 / 100;
    const int buildings = total * 5 / 100, landmarks = total * 2 / 100;
    for (int i = 0; i < groups; ++i) {
        std::vector<std::array<double, 3>> points;
        S57CellWriter::LonLat c = place();
        for (int k = 0; k < 5; ++k)
            points.push_back({c.first + 0.0005 * k, c.second + 0.0003 * k, std::round(depth(random) * 100) / 100});
        w.soundings(points);
        counts.soundings += 5;
    }
    for (int i = 0; i < buoys; ++i) {
        S57CellWriter::LonLat c = place();
        const std::string light =
            w.point("LIGHTS", c.first, c.second, {{"COLOUR", i % 2 ? "3" : "4"}, {"LITCHR", "2"}, {"SIGPER", "4"}});
        w.point(i % 3 ? "BOYLAT" : "BOYCAR", c.first, c.second,
                {{"BOYSHP", std::to_string(1 + i % 8)}, {"COLOUR", i % 2 ? "3" : "4"}}, {light});
    }
    for (int i = 0; i < beacons; ++i) {
        S57CellWriter::LonLat c = place();
        w.point("BCNSPP", c.first, c.second, {{"BCNSHP", "3"}, {"CATSPM", "27"}, {"COLOUR", "6"}});
    }
    for (int i = 0; i < land; ++i) w.area("LNDARE", ring(place(), 0.002, 24));
    for (int i = 0; i < depths; ++i)
        w.area("DEPARE", ring(place(), 0.004, 32), {{"DRVAL1", "5"}, {"DRVAL2", "10"}});
    for (int i = 0; i < contours; ++i) {
        std::vector<S57CellWriter::LonLat> line = ring(place(), 0.003, 20);
        w.line("DEPCNT", line, {{"VALDCO", "10"}});
    }
    for (int i = 0; i < buildings; ++i) w.area("BUISGL", ring(place(), 0.0002, 6), {{"FUNCTN", "20"}});
    for (int i = 0; i < landmarks; ++i) {
        S57CellWriter::LonLat c = place();
        w.point("LNDMRK", c.first, c.second, {{"FUNCTN", "33"}, {"CATLMK", "17"}});
    }
    const int areas = total - groups - 2 * buoys - beacons - land - depths - contours - buildings - landmarks;
    for (int i = 0; i < areas; ++i)
        w.area(i % 2 ? "RESARE" : "CTNARE", ring(place(), 0.003, 16), {{"RESTRN", "7"}});
    w.close();
    counts.features = total;
    return counts;
}

/// A log of many distinct ships, each reporting its position in turn a few
/// times as it moves, every ship in turn: each ship's first report makes
/// its target, the later ones move it (feeds_bench's).
inline void writeShipsLog(const boost::filesystem::path& file, int ships, int reports)
{
    std::ofstream out(file.string(), std::ios::binary);
    for (int r = 0; r < reports; ++r)
        for (int i = 0; i < ships; ++i) {
            // A grid of ships a kilometre or so apart, each going
            // north-east at ten knots.
            const double longitude = -70.5 + 0.012 * (i % 100) + 0.0004 * r;
            const double latitude = 43.0 + 0.009 * (i / 100) + 0.0003 * r;
            out << nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(201000000 + i, longitude, latitude, 100, 450, 45) +
                                ",0");
        }
}

/// A scene file of a vessel whose source of the type ("ais" or "gps")
/// preloads the log, as a scene file asks: every report of an AIS log
/// makes or moves a target in the scene before the load returns.
inline std::string preloadedVesselScene(const std::string& type, const std::string& log)
{
    return "<KY><Object type=\"Vessel\" label=\"boat\"><Source type=\"" + type + "\" filename=\"" + log +
        "\" preload=\"1\"/></Object></KY>";
}

/// The scene file of n texts, on a square of 1000 by 1000 units, and the
/// same places on a Tk canvas (none for an empty places path): mass_bench's
/// scene.
inline void writeScene(const boost::filesystem::path& path, const boost::filesystem::path& places, int n)
{
    std::ofstream scene(path.string()), canvas;
    if (!places.empty()) canvas.open(places.string());
    std::mt19937 random(3);
    std::uniform_real_distribution<double> along(0.0, 1000.0);
    scene << "<KY>\n";
    for (int i = 0; i < n; ++i) {
        const double x = along(random), y = along(random);
        char line[256];
        std::snprintf(line, sizeof line,
                      "<Object type=\"Text\" label=\"t%d\" color=\"1 1 0\" local_origin=\"%.1f %.1f 0\" "
                      "scale=\"2\">T%d</Object>\n",
                      i, x, y, i);
        scene << line;
        canvas << x * 1.024 << ' ' << 768 - y * 0.768 << " T" << i << '\n';
    }
    scene << "</KY>\n";
}

} // namespace bench

#endif
