#ifndef KYRX_OGR_TESTS_OGRFIXTURES_H
#define KYRX_OGR_TESTS_OGRFIXTURES_H

// Small vector data sets, written as GeoJSON and converted by ogr2ogr into a
// private temporary folder of the test process.

#include "kyrx/math/Point.h"

#include "kyrx/testsupport/TempFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kyrx_test {

/// Twice the signed area of a ring (closed or not): positive when it runs
/// counter-clockwise.
inline double signedArea(const std::vector<kyrx::Point<double>>& ring)
{
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const kyrx::Point<double>& a = ring[i];
        const kyrx::Point<double>& b = ring[(i + 1) % ring.size()];
        sum += a[0] * b[1] - b[0] * a[1];
    }
    return sum;
}

class OgrFolder : public kyrx::test::TempFolder {
public:
    OgrFolder() : TempFolder("kyrx-ogr") {}

    /// Writes the GeoJSON text and converts it with ogr2ogr; returns the
    /// output path ("" when ogr2ogr failed).
    std::string convert(const std::string& geojson, const std::string& output,
                        const std::string& format = "GeoJSON",
                        const std::string& options = "") const
    {
        const std::string input = write(output + ".in.geojson", geojson).string();
        const std::string target = file(output);
        const std::string command = "ogr2ogr -q -f '" + format + "' " + options + " '" + target + "' '" + input + "'";
        if (std::system(command.c_str()) != 0)
            return std::string();
        return target;
    }
};

/// Three features: a point with every field kind set, a line with some
/// fields unset or null, and a polygon stored with a clockwise exterior ring
/// and a counter-clockwise hole.
const char* const threeThings = R"({"type":"FeatureCollection","name":"things","features":[
{"type":"Feature","properties":{"name":"buoy","count":7,"ints":[1,2,3],"reals":[0.5,1.25],
 "ratio":0.1,"day":"2020-01-02","big":5000000000,"words":["red","green"]},
 "geometry":{"type":"Point","coordinates":[1,2,3]}},
{"type":"Feature","properties":{"name":"line","count":null,"ints":[],"ratio":2.5},
 "geometry":{"type":"LineString","coordinates":[[0,0],[1,0],[1,1]]}},
{"type":"Feature","properties":{"name":"area","count":-4},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[0,4],[4,4],[4,0],[0,0]],
                                             [[1,1],[2,1],[2,2],[1,2],[1,1]]]}}
]})";

/// A multipoint with heights, a feature without geometry and a collection.
const char* const otherShapes = R"({"type":"FeatureCollection","name":"shapes","features":[
{"type":"Feature","properties":{"kind":"soundings"},
 "geometry":{"type":"MultiPoint","coordinates":[[10,20,1.5],[11,21,2.5],[12,22,3.5]]}},
{"type":"Feature","properties":{"kind":"nothing"},"geometry":null},
{"type":"Feature","properties":{"kind":"mixed"},
 "geometry":{"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[5,6]},
  {"type":"LineString","coordinates":[[0,0],[3,3]]}]}}
]})";

} // namespace kyrx_test

#endif
