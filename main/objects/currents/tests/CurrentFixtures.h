#ifndef KYRX_OBJECTS_CURRENTS_TESTS_CURRENTFIXTURES_H
#define KYRX_OBJECTS_CURRENTS_TESTS_CURRENTFIXTURES_H

// The CDL texts of the current models the tests make with ncgen.

#include <sstream>
#include <string>
#include <vector>

namespace {

// The model's velocities: u and v of step t, level s, row r, column c.
inline float uOf(int t, int s, int r, int c) { return 0.1f + 0.05f * t + 0.02f * r - 0.03f * c + 0.01f * s; }
inline float vOf(int t, int s, int r, int c) { return -0.04f + 0.03f * t - 0.01f * r + 0.025f * c * c - 0.02f * s; }

inline std::string numbers(const std::vector<float>& values)
{
    std::ostringstream out;
    out.precision(9);
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
    return out.str();
}

// Two steps, three sigma levels (0, 0.25, 1), 3 × 3 cells of 100 at
// (1000, 2000, 5), tides and a bottom grid; level 1 holds a -999 cell in
// each grid and one -999.5.
inline std::string sigmaModel(const std::string& without = "", const std::string& kyx = "")
{
    std::vector<float> u, v;
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    u.push_back(uOf(t, s, r, c));
                    v.push_back(vOf(t, s, r, c));
                }
    u[(0 * 3 + 1) * 9 + 1 * 3 + 1] = -999;    // t 0, level 1, row 1, col 1
    v[(1 * 3 + 1) * 9 + 2 * 3 + 0] = -999;    // t 1, level 1, row 2, col 0
    u[(1 * 3 + 1) * 9 + 0 * 3 + 2] = -999.5f; // t 1, level 1, row 0, col 2
    std::string cdl = "netcdf model {\ndimensions: time = 2 ; sigma = 3 ; row = 3 ; col = 3 ;\nvariables:\n"
                      "  double time(time) ;\n  float sigma(sigma) ;\n  float tides(time, row, col) ;\n"
                      "  float depth(row, col) ;\n  float u(time, sigma, row, col) ;\n    u:units = \"m/s\" ;\n";
    if (without != "v") cdl += "  float v(time, sigma, row, col) ;\n";
    if (!kyx.empty()) cdl += ":kyx = \"" + kyx + "\" ;\n";
    cdl += ":localx = 1000. ; :localy = 2000. ; :localz = 5. ; :cellsize = 100.f ;\ndata:\n"
           "  time = 1000, 1600 ;\n  sigma = 0, 0.25, 1 ;\n"
           "  tides = 1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 3, 3, 3, 4, 3, 3, 3, 3 ;\n"
           "  depth = -10, -20, -30, -40, -50, -60, -70, -80, -90 ;\n"
           "  u = " +
        numbers(u) + " ;\n";
    if (without != "v") cdl += "  v = " + numbers(v) + " ;\n";
    return cdl + "}\n";
}

// A model without levels: steps at 0 and 1000 s, 4 × 4 cells of 100 at
// (0, 0); u grows from 0 to 0.2 over the two steps, v is 0.05 throughout.
// With kyx, the file holds that scene.
inline std::string flatModel(const std::string& kyx = "")
{
    return std::string(R"(netcdf flat {
dimensions: time = 2 ; row = 4 ; col = 4 ;
variables:
  double time(time) ;
  float u(time, row, col) ;
    u:localz = 0. ;
  float v(time, row, col) ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 100.f ;
)") + (kyx.empty() ? "" : ":kyx = \"" + kyx + "\" ;\n") +
        R"(data:
  time = 0, 1000 ;
  u = 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, .2,.2,.2,.2, .2,.2,.2,.2, .2,.2,.2,.2, .2,.2,.2,.2 ;
  v = .05,.05,.05,.05, .05,.05,.05,.05, .05,.05,.05,.05, .05,.05,.05,.05,
      .05,.05,.05,.05, .05,.05,.05,.05, .05,.05,.05,.05, .05,.05,.05,.05 ;
}
)";
}

// A model without levels whose velocities are partly no numbers: 4 × 4
// cells of 100 at (0, 0), steps at 0 and 1000 s; u is 0.1 but for two
// NaN cells, v is never written and so holds its _FillValue, NaN.
inline std::string nanModel(const std::string& kyx = "")
{
    std::string u;
    for (int i = 0; i < 32; ++i) u += std::string(i ? ", " : "") + (i == 5 || i == 21 ? "NaNf" : "0.1");
    return std::string(R"(netcdf nan {
dimensions: time = 2 ; row = 4 ; col = 4 ;
variables:
  double time(time) ;
  float u(time, row, col) ;
  float v(time, row, col) ;
    v:_FillValue = NaNf ;
:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 100.f ;
)") + (kyx.empty() ? "" : ":kyx = \"" + kyx + "\" ;\n") +
        "data:\n  time = 0, 1000 ;\n  u = " + u + " ;\n}\n";
}

} // namespace

#endif
