#ifndef KYRX_BENCH_SCENEFILES_H
#define KYRX_BENCH_SCENEFILES_H

// The files the speed measurements make their scenes of: a harbour-like
// chart cell, a scene file of texts, a log of many AIS ships, a terrain
// grid of a harbour's sea floor, and DXF drawings. Each is made from a
// fixed seed, so that every run and every build meets the same file.

#include "testsupport/NmeaSentence.h"
#include "testsupport/S57CellWriter.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace bench {

// ---------------------------------------------------------------------------
// Chart cells

/// The corner of the generated harbour.
constexpr double harbourWest = -70.6, harbourSouth = 41.9;

struct CellCounts {
    int features = 0;
    int soundings = 0;
};

/// A harbour-like cell of about `total` features: sounding groups, buoys
/// with their lights, beacons, land and depth areas, depth contours,
/// buildings, landmarks and restricted areas, spread over 0.2 by 0.2 degrees.
inline CellCounts writeHarbourCell(const boost::filesystem::path& path, int total)
{
    CellCounts counts;
    S57CellWriter w(path.string());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(0.0, 0.2), depth(0.5, 60.0), unit(0.0, 1.0);
    auto place = [&] { return S57CellWriter::LonLat(harbourWest + along(random), harbourSouth + along(random)); };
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

// ---------------------------------------------------------------------------
// Texts

/// A scene file of n texts on a square of 1000 by 1000 units and, when
/// `places` is not empty, the same places on a 1024 x 768 canvas, a line
/// "x y text" each.
inline void writeTextScene(const boost::filesystem::path& path, const boost::filesystem::path& places, int n)
{
    std::ofstream scene(path.string());
    std::ofstream canvas;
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
        if (canvas.is_open()) canvas << x * 1.024 << ' ' << 768 - y * 0.768 << " T" << i << '\n';
    }
    scene << "</KY>\n";
}

// ---------------------------------------------------------------------------
// AIS

/// A log of `ships` distinct ships, each reporting its position `reports`
/// times, every ship in turn: a grid of ships a kilometre or so apart,
/// each going north-east at ten knots.
inline void writeShipsLog(const boost::filesystem::path& file, int ships, int reports)
{
    std::ofstream out(file.string(), std::ios::binary);
    for (int r = 0; r < reports; ++r)
        for (int i = 0; i < ships; ++i) {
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

// ---------------------------------------------------------------------------
// Terrain

/// The depth of a harbour-like sea floor at a cell of an n x n grid: a
/// slope, a channel and shoals.
inline float harbourDepth(int c, int r, int n)
{
    double x = double(c) / n, y = double(r) / n;
    double d = -5 - 40 * y;
    d -= 25 * std::exp(-std::pow((x - 0.5 - 0.1 * std::sin(6 * y)) / 0.06, 2));
    d += 15 * std::exp(-(std::pow(x - 0.25, 2) + std::pow(y - 0.6, 2)) / 0.004);
    d += 1.5 * std::sin(40 * x) * std::cos(33 * y);
    return static_cast<float>(d);
}

/// Heights above an origin 100 below the sea surface, so that every cell
/// holds data.
inline float harbourCellValue(int c, int r, int n)
{
    return static_cast<float>(std::round((100 + harbourDepth(c, r, n)) * 1000) / 1000);
}

/// A full TARN grid of n x n cells of `cell` units with binary rows, its
/// local origin at (0, 0, -100), of the harbour's sea floor.
inline void writeBinaryTerrain(const boost::filesystem::path& path, int n, double cell)
{
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "BEGIN TARN 1.1\nCOLS_ROWS %d %d\nCELLSIZE %g\nSHAPE FULLGRID\nBINARY\nLOCAL_ORIGIN 0 0 -100\n", n, n,
                 cell);
    std::vector<float> row(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) row[static_cast<std::size_t>(c)] = harbourCellValue(c, r, n);
        std::fwrite(row.data(), 4, row.size(), f);
    }
    std::fclose(f);
}

// ---------------------------------------------------------------------------
// DXF drawings

/// Writes a drawing in DXF's text form, pair by pair.
class DxfWriter {
public:
    explicit DxfWriter(const boost::filesystem::path& path) : out(path.string(), std::ios::binary) {}

    DxfWriter& pair(int code, const std::string& value)
    {
        out << code << '\n' << value << '\n';
        return *this;
    }
    DxfWriter& pair(int code, int value) { return pair(code, std::to_string(value)); }
    DxfWriter& number(int code, double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        return pair(code, text);
    }
    /// A point of groups code, code + 10 and code + 20.
    DxfWriter& point(int code, double x, double y, double z = 0)
    {
        return number(code, x).number(code + 10, y).number(code + 20, z);
    }
    /// The start of an entity of the type on the layer, in the colour
    /// number (none when negative).
    DxfWriter& entity(const char* type, const std::string& layer, int colour = -1)
    {
        pair(0, type).pair(8, layer);
        if (colour >= 0) pair(62, colour);
        return *this;
    }
    DxfWriter& section(const char* name) { return pair(0, "SECTION").pair(2, name); }
    DxfWriter& endSection() { return pair(0, "ENDSEC"); }
    /// The TABLES section with the LAYER table of these names and colour
    /// numbers.
    DxfWriter& layers(const std::vector<std::pair<std::string, int>>& table)
    {
        section("TABLES").pair(0, "TABLE").pair(2, "LAYER").pair(70, static_cast<int>(table.size()));
        for (const auto& l : table) pair(0, "LAYER").pair(2, l.first).pair(70, 0).pair(62, l.second).pair(6, "CONTINUOUS");
        return pair(0, "ENDTAB").endSection();
    }
    void end() { pair(0, "EOF"); }

private:
    std::ofstream out;
};

/// The layers of the drawings: name and colour number.
inline std::vector<std::pair<std::string, int>> drawingLayers()
{
    return {{"WALLS", 7}, {"DOORS", 1}, {"WINDOWS", 5}, {"STAIRS", 3}, {"PIPES", 30}, {"CABLES", 2}, {"GRID", 253},
            {"NOTES", 6}};
}

/// A plan of `lines` lines (about): the outlines of rooms, four walls each,
/// on 2000 by 1500 units, on the eight layers of drawingLayers(). One line
/// in five has a colour number of its own, one in seven is "by layer", the
/// rest take their layer's colour.
inline void writeLinesDrawing(const boost::filesystem::path& path, long lines)
{
    DxfWriter w(path);
    const auto table = drawingLayers();
    w.section("HEADER").pair(9, "$ACADVER").pair(1, "AC1009").endSection();
    w.layers(table);
    w.section("ENTITIES");
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0.0, 2000.0), y(0.0, 1500.0), size(2.0, 30.0);
    std::uniform_int_distribution<int> layer(0, static_cast<int>(table.size()) - 1), colour(10, 249);
    for (long n = 0; n < lines;) {
        const double x0 = x(random), y0 = y(random), w0 = size(random), h0 = size(random);
        const std::string& on = table[static_cast<std::size_t>(layer(random))].first;
        const double corners[5][2] = {{x0, y0}, {x0 + w0, y0}, {x0 + w0, y0 + h0}, {x0, y0 + h0}, {x0, y0}};
        for (int k = 0; k < 4 && n < lines; ++k, ++n) {
            const int own = n % 5 == 0 ? colour(random) : n % 7 == 0 ? 256 : -1;
            w.entity("LINE", on, own).point(10, corners[k][0], corners[k][1]).point(11, corners[k + 1][0], corners[k + 1][1]);
        }
    }
    w.endSection();
    w.end();
}

/// A drawing of every kind of entity that draws, about `entities` of them
/// spread over the eight layers of drawingLayers() and a hidden and a
/// frozen one: lines in their own colours, by layer and in the layer's,
/// lines of different colours over one another, arcs and circles, open and
/// closed light-weight polylines (some with an extrusion of their own),
/// faces of three and four corners, polygon meshes (open and closed) and
/// polyface meshes, and inserts of blocks, rotated and scaled, with blocks
/// that insert blocks.
inline void writeEntityKindsDrawing(const boost::filesystem::path& path, int entities)
{
    DxfWriter w(path);
    auto table = drawingLayers();
    table.emplace_back("HIDDEN", -4);
    w.section("HEADER").pair(9, "$ACADVER").pair(1, "AC1009").endSection();
    // The frozen layer, by hand: flag 1.
    w.section("TABLES").pair(0, "TABLE").pair(2, "LAYER").pair(70, static_cast<int>(table.size()) + 1);
    for (const auto& l : table) w.pair(0, "LAYER").pair(2, l.first).pair(70, 0).pair(62, l.second).pair(6, "CONTINUOUS");
    w.pair(0, "LAYER").pair(2, "FROZEN").pair(70, 1).pair(62, 4).pair(6, "CONTINUOUS");
    w.pair(0, "ENDTAB").endSection();
    table.emplace_back("FROZEN", 4);

    // Blocks: a door (a line and an arc, by block colour), a window (a
    // closed polyline and a line of its own colour), a desk (a face and
    // lines by layer) and a room that inserts the door and two windows.
    w.section("BLOCKS");
    w.pair(0, "BLOCK").pair(8, "0").pair(2, "DOOR").pair(70, 0).point(10, 0, 0);
    w.entity("LINE", "0", 0).point(10, 0, 0).point(11, 0, 9);
    w.entity("ARC", "0", 0).point(10, 0, 0).number(40, 9).number(50, 0).number(51, 90);
    w.pair(0, "ENDBLK").pair(8, "0");
    w.pair(0, "BLOCK").pair(8, "0").pair(2, "WINDOW").pair(70, 0).point(10, 6, 0);
    w.entity("LWPOLYLINE", "WINDOWS").pair(90, 4).pair(70, 1);
    for (auto p : {std::make_pair(0, 0), std::make_pair(12, 0), std::make_pair(12, 1), std::make_pair(0, 1)})
        w.number(10, p.first).number(20, p.second);
    w.entity("LINE", "WINDOWS", 140).point(10, 0, 0.5).point(11, 12, 0.5);
    w.pair(0, "ENDBLK").pair(8, "0");
    w.pair(0, "BLOCK").pair(8, "0").pair(2, "DESK").pair(70, 0).point(10, 0, 0);
    w.entity("3DFACE", "0").point(10, 0, 0, 1).point(11, 8, 0, 1).point(12, 8, 4, 1).point(13, 0, 4, 1);
    w.entity("LINE", "STAIRS", 256).point(10, 0, 0, 1).point(11, 8, 4, 1);
    w.pair(0, "ENDBLK").pair(8, "0");
    w.pair(0, "BLOCK").pair(8, "0").pair(2, "ROOM").pair(70, 0).point(10, 0, 0);
    w.entity("LINE", "WALLS", 0).point(10, 0, 0).point(11, 40, 0);
    w.entity("LINE", "WALLS", 0).point(10, 40, 0).point(11, 40, 30);
    w.entity("INSERT", "DOORS").pair(2, "DOOR").point(10, 5, 0);
    w.entity("INSERT", "WINDOWS").pair(2, "WINDOW").point(10, 40, 10).number(50, 90);
    w.entity("INSERT", "WINDOWS", 3).pair(2, "WINDOW").point(10, 20, 30).number(41, 1.5).number(42, 1.5);
    w.entity("INSERT", "0").pair(2, "DESK").point(10, 25, 12);
    w.pair(0, "ENDBLK").pair(8, "0");
    w.endSection();

    w.section("ENTITIES");
    std::mt19937 random(17);
    std::uniform_real_distribution<double> x(0.0, 900.0), y(0.0, 600.0), size(3.0, 40.0), turn(0.0, 360.0);
    std::uniform_int_distribution<int> layer(0, static_cast<int>(table.size()) - 1), colour(1, 255), kind(0, 19);
    for (int n = 0; n < entities; ++n) {
        const std::string& on = table[static_cast<std::size_t>(layer(random))].first;
        const double x0 = x(random), y0 = y(random), s = size(random);
        const int own = n % 3 == 0 ? colour(random) : n % 3 == 1 ? 256 : -1;
        switch (kind(random)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            w.entity("LINE", on, own).point(10, x0, y0, n % 4).point(11, x0 + s, y0 + s * 0.6, n % 4);
            break;
        case 6:
            // Two lines of two colours over one another, at one depth: the
            // order shows.
            w.entity("LINE", on, 1).point(10, x0, y0).point(11, x0 + s, y0);
            w.entity("LINE", on, 3).point(10, x0, y0).point(11, x0 + s, y0);
            break;
        case 7:
            w.entity("ARC", on, own).point(10, x0, y0).number(40, s / 2).number(50, turn(random)).number(51, turn(random));
            break;
        case 8: {
            // A circle of an arc in a plane of its own, its centre given in
            // that plane's coordinates (axes (-1, 0, 0), (0, -0.8, 0.6))
            // so that it lies at (x0, y0, 0).
            w.entity("ARC", on, own).point(10, -x0, -0.8 * y0, 0.6 * y0).number(40, s / 3).number(50, 0).number(51, 360);
            w.number(210, 0.0).number(220, 0.6).number(230, 0.8);
            break;
        }
        case 9:
        case 10: {
            // Open and closed; one in five in a plane of its own (axes (0,
            // 1, 0), (-0.8, 0, 0.6)), placed round (x0, y0, 0) all the same.
            const bool closed = n % 2 == 0, tilted = n % 5 == 0;
            const double cx = tilted ? y0 : x0, cy = tilted ? -0.8 * x0 : y0;
            w.entity("LWPOLYLINE", on, own).pair(90, 5).pair(70, closed ? 1 : 0).number(38, tilted ? 0.6 * x0 : n % 3);
            for (int k = 0; k < 5; ++k) w.number(10, cx + s * std::cos(k * 1.3)).number(20, cy + s * std::sin(k * 1.1));
            if (tilted) w.number(210, 0.6).number(220, 0.0).number(230, 0.8);
            break;
        }
        case 11:
        case 12:
            w.entity("3DFACE", on, own).point(10, x0, y0, 0).point(11, x0 + s, y0, 2).point(12, x0 + s, y0 + s, 4);
            if (n % 2) w.point(13, x0, y0 + s, 2);
            break;
        case 13: {
            // A polygon mesh of 3 by 4 vertices, closed in N when n is odd.
            w.entity("POLYLINE", on, own).pair(66, 1).point(10, 0, 0).pair(70, 16 | (n % 2 ? 32 : 0)).pair(71, 3).pair(72, 4);
            for (int m = 0; m < 3; ++m)
                for (int k = 0; k < 4; ++k)
                    w.pair(0, "VERTEX").pair(8, on).point(10, x0 + 4 * k, y0 + 5 * m, std::sin(k + m) * 3).pair(70, 64);
            w.pair(0, "SEQEND").pair(8, on);
            break;
        }
        case 14: {
            // A polyface mesh of a square's four corners and two faces.
            w.entity("POLYLINE", on, own).pair(66, 1).point(10, 0, 0).pair(70, 64).pair(71, 4).pair(72, 2);
            const double corners[4][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
            for (const auto& c : corners)
                w.pair(0, "VERTEX").pair(8, on).point(10, x0 + c[0], y0 + c[1], 1).pair(70, 192);
            w.pair(0, "VERTEX").pair(8, on).point(10, 0, 0).pair(70, 128).pair(71, 1).pair(72, 2).pair(73, 3);
            w.pair(0, "VERTEX").pair(8, on).point(10, 0, 0).pair(70, 128).pair(71, 1).pair(72, 3).pair(73, -4);
            w.pair(0, "SEQEND").pair(8, on);
            break;
        }
        case 15:
        case 16:
            w.entity("INSERT", on, own).pair(2, n % 2 ? "DOOR" : "WINDOW").point(10, x0, y0).number(50, turn(random));
            break;
        case 17:
            w.entity("INSERT", on).pair(2, "ROOM").point(10, x0, y0).number(41, 0.5 + s / 40).number(42, 0.5 + s / 40)
                .number(50, turn(random));
            break;
        case 18:
            w.entity("INSERT", on, own).pair(2, "DESK").point(10, x0, y0);
            break;
        default:
            // A line of the null layer (a layer the table does not have).
            w.entity("LINE", "SKETCH", own).point(10, x0, y0).point(11, x0 - s, y0 + s);
            break;
        }
    }
    w.endSection();
    w.end();
}

} // namespace bench

#endif
