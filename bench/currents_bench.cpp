// Speed of current models: velocity queries per second of a layer's field
// beside SciPy's RegularGridInterpolator on the same grid and the same
// points in the same run, and the time to release a group of 100 floaters
// (each computing its 999-step drift path and joining the layer). Prints
// Markdown tables.
//
//     currents_bench [--queries n] [--rows n] [--steps n] [--small]
//
// --small: 20,000 queries of a grid of 6 steps of 40 x 40, and the floaters
// on a model of 5 steps of 20 x 20, to check that it runs.

#include "engine/event/InputMediator.h"
#include "engine/input/InputInstall.h"
#include "objects/ObjectTypes.h"
#include "objects/currents/Current.h"
#include "objects/currents/CurrentField.h"
#include "objects/currents/CurrentLayer.h"
#include "objects/currents/Floater.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "kyrx/XmlDoc.h"

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using bench::median;
using bench::now;

// A tidal-looking field: a rotating flow with eddies, changing with time.
float speedU(int t, int r, int c) { return static_cast<float>(0.5 * std::sin(0.3 * t + 0.05 * r) + 0.1 * std::cos(0.11 * c)); }
// The same 0.3 * t runs through a cosine here and a sine in speedU, which is what turns the flow
// with time: at row 0, column 0 the pair (u, v) goes from (0.1, 0.4) at step 0 to about (0.6,
// 0.03) at step 5.
float speedV(int t, int r, int c) { return static_cast<float>(0.4 * std::cos(0.3 * t + 0.07 * c) - 0.1 * std::sin(0.13 * r)); }

// Arguments: the common path of the data files, steps, rows, columns, cell size. The points are
// stored as x, y, time and their columns are reversed to match the axis order time, row, column.
// Of three timed passes the middle one is printed, with the sum of both velocity components over
// the points; nansum leaves out points outside the grid.
const char* script = R"(
import sys, time, numpy
from scipy.interpolate import RegularGridInterpolator
steps, rows, cols, cell = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
raw = numpy.fromfile(sys.argv[1] + ".grid", dtype=numpy.float32).reshape(2, steps, rows, cols)
times = numpy.fromfile(sys.argv[1] + ".times", dtype=numpy.float64)
points = numpy.fromfile(sys.argv[1] + ".points", dtype=numpy.float64).reshape(-1, 3)
values = numpy.stack([raw[0], raw[1]], axis=-1).astype(numpy.float64)
f = RegularGridInterpolator((times, numpy.arange(rows) * cell, numpy.arange(cols) * cell), values,
                            bounds_error=False, fill_value=numpy.nan)
q = points[:, [2, 1, 0]]
best = []
for i in range(3):
    start = time.perf_counter()
    out = f(q)
    best.append(time.perf_counter() - start)
best.sort()
print("%.9f %.17g" % (best[1], numpy.nansum(out)))
)";

// The fixed path goes before a search of PATH, so another python3 found earlier there is not the
// one that runs.
std::string python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Both sides get the same grid and points, the script through files that share one temporary base
// path. The sum of the answers is compared as well as the time, so a fast but different
// interpolation does not pass as a result.
void queries(int n, int rows, int steps)
{
    const int cols = rows;
    const double cell = 50;
    std::vector<double> times;
    for (int t = 0; t < steps; ++t) times.push_back(3600.0 * t);
    std::vector<float> u, v;
    // Time is the outermost index and column the innermost, as the script's reshape expects: value
    // (t, r, c) is at (t * rows + r) * cols + c, so (1, 2, 3) on a 40 x 40 grid is at 1683.
    for (int t = 0; t < steps; ++t)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                u.push_back(speedU(t, r, c));
                v.push_back(speedV(t, r, c));
            }
    const fs::path base = fs::temp_directory_path() / fs::unique_path("currents-bench-%%%%%%");
    {
        // All of u comes before all of v, which gives the leading 2 in the script's reshape. The
        // block closes the stream, so the data is on file before Python reads it.
        std::ofstream grid(base.string() + ".grid", std::ios::binary);
        grid.write(reinterpret_cast<const char*>(u.data()), static_cast<std::streamsize>(u.size() * sizeof(float)));
        grid.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
        std::ofstream(base.string() + ".times", std::ios::binary)
            .write(reinterpret_cast<const char*>(times.data()), static_cast<std::streamsize>(times.size() * sizeof(double)));
    }
    CurrentField field;
    field.assign(times, rows, cols, cell, u, v);
    std::mt19937 random(11);
    // The ranges end at the last node, not at rows or cols times the cell: 40 columns of 50 reach
    // 1950. The points thus stay inside the grid on both sides.
    std::uniform_real_distribution<double> x(0, cell * (cols - 1)), y(0, cell * (rows - 1)), t(0, times.back());
    std::vector<double> points;
    // A braced list is evaluated left to right, so the draws come in the order x, y, time, and the
    // fixed seed repeats them.
    for (int i = 0; i < n; ++i) points.insert(points.end(), {x(random), y(random), t(random)});
    std::ofstream(base.string() + ".points", std::ios::binary)
        .write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * sizeof(double)));

    std::vector<double> runs;
    double sum = 0;
    for (int run = 0; run < 5; ++run) {
        // Started again for each run, so that it is the sum of one pass, as in the script. Using
        // the answers also keeps the compiler from dropping the queries.
        sum = 0;
        const double start = now();
        for (int i = 0; i < n; ++i) {
            double a = 0, b = 0;
            field.velocityAt(points[3 * i], points[3 * i + 1], points[3 * i + 2], a, b);
            sum += a + b;
        }
        runs.push_back(now() - start);
    }
    const double ours = median(runs);

    std::ofstream(base.string() + ".py") << script;
    // The order here must match the sys.argv indices in the script.
    const std::string command = python() + " " + base.string() + ".py " + base.string() + " " + std::to_string(steps) +
        " " + std::to_string(rows) + " " + std::to_string(cols) + " " + std::to_string(cell);
    double theirs = 0, theirSum = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // Anything but two numbers, such as no output because SciPy is missing, leaves theirs at
        // 0, which stands for "no result" from here on.
        if (std::fscanf(pipe, "%lf %lf", &theirs, &theirSum) != 2) theirs = 0;
        pclose(pipe);
    }
    // The relative part allows for rounding in a long sum, the absolute part for a sum near zero:
    // a sum of 1000 may differ by just under 0.001001.
    const bool agree = theirs > 0 && std::fabs(sum - theirSum) < 1e-6 * std::fabs(sum) + 1e-6;
    for (const char* suffix : {".grid", ".times", ".points", ".py"}) fs::remove(base.string() + suffix);
    std::printf("| grid | queries | layer field | layer rate | SciPy RegularGridInterpolator | SciPy rate | ratio | sums agree |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    // Times are in seconds, and a ratio above 1 means the layer is faster. The temporary strings
    // behind c_str() live until the whole printf call is done.
    std::printf("| %d steps × %d × %d | %d | %.1f ms | %.1f M/s | %s | %s | %s | %s |\n", steps, rows, cols, n, ours * 1e3,
                n / ours / 1e6, theirs > 0 ? (std::to_string(theirs * 1e3).substr(0, 6) + " ms").c_str() : "n/a",
                theirs > 0 ? (std::to_string(n / theirs / 1e6).substr(0, 5) + " M/s").c_str() : "n/a",
                theirs > 0 ? (std::to_string(theirs / ours).substr(0, 5) + "×").c_str() : "n/a",
                agree ? "yes" : "no");
    if (theirs <= 0)
        bench::sideFailed("SciPy's interpolation did not run (" + command + ")");
    else if (!agree)
        bench::sideFailed("the sums of the layer's and SciPy's answers differ");
}

// Text in netCDF's CDL form, for ncgen to turn into a binary file. The grid is square, so rows
// also serves as the number of columns.
std::string floaterModel(int rows, int steps)
{
    std::ostringstream cdl;
    cdl << "netcdf m {\ndimensions: time = " << steps << " ; row = " << rows << " ; col = " << rows
        << " ;\nvariables:\n double time(time) ;\n float u(time, row, col) ;\n  u:localz = 0. ;\n"
           " float v(time, row, col) ;\n:localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 50.f ;\n"
           ":kyx = \"\" ;\ndata:\n time = ";
    for (int t = 0; t < steps; ++t) cdl << (t ? ", " : "") << 3600 * t;
    for (int k = 0; k < 2; ++k) {
        // The leading semicolon ends the list before it: the times when u begins, u when v begins.
        // The one after the loop ends v.
        cdl << " ;\n " << (k ? "v" : "u") << " = ";
        bool first = true;
        for (int t = 0; t < steps; ++t)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < rows; ++c) {
                    // Scaled down from the query field: u stays within 0.03 and v within 0.025.
                    cdl << (first ? "" : ", ") << (k ? speedV(t, r, c) : speedU(t, r, c)) * 0.05;
                    first = false;
                }
    }
    cdl << " ;\n}\n";
    return cdl.str();
}

// Any step that fails is reported through sideFailed and ends the measurement before a table is
// printed.
void floaters(int rows, int steps)
{
    installObjectTypes();
    const fs::path base = fs::temp_directory_path() / fs::unique_path("currents-floaters-%%%%%%");
    // The temporary stream closes at the end of this statement, so ncgen finds the complete text.
    std::ofstream(base.string() + ".cdl") << floaterModel(rows, steps);
    const std::string command = "ncgen -o " + base.string() + ".nc " + base.string() + ".cdl";
    if (std::system(command.c_str()) != 0) {
        bench::sideFailed("ncgen failed: no floater measurement");
        return;
    }
    kyrx::xml::Doc doc;
    doc.Parse("<Object type='Current'><Layer/></Object>");
    Current* model = new Current;
    Object* loaded = nullptr;
    bench::quietly([&] {
        loaded = model->LoadXML(doc.GetFirstNode("Object"), base.parent_path(), kyrx::netcdf::File(fs::path(base.string() + ".nc")));
    },
                   {1, 2});
    if (!loaded) {
        bench::sideFailed("the model did not load: no floater measurement");
        return;
    }
    model->Reset();
    CurrentLayer* layer = dynamic_cast<CurrentLayer*>(model->GetObjectPtr());
    std::mt19937 random(5);
    std::normal_distribution<double> spread(0, 200);
    // Half of rows times the cell size of 50: 60 rows give 1500 on a grid that ends at 2950, more
    // than seven standard deviations of the spread from either edge.
    const double middle = 25.0 * rows;
    std::vector<double> runs;
    for (int run = 0; run < 9; ++run) {
        std::vector<Floater*> group;
        // Created before the clock starts, so that construction is not part of the release time.
        for (int i = 0; i < CurrentLayer::groupSize; ++i) group.push_back(new Floater);
        const double start = now();
        for (Floater* f : group) {
            // The position is in place before the floater is given its layer and start time.
            // Groups of earlier runs are not taken out, so later runs add to a fuller layer.
            f->SetPosition(middle + spread(random), middle + spread(random), 0);
            f->setCurrent(layer, 3600.0 * run);
            f->setTailLength(120);
            layer->AddObject(f, 0);
        }
        runs.push_back(now() - start);
    }
    std::printf("\n| model | floaters | release of a group | per floater |\n|---|---|---|---|\n");
    std::printf("| %d steps × %d × %d | %d | %.2f ms | %.1f µs |\n", steps, rows, rows, CurrentLayer::groupSize,
                median(runs) * 1e3, median(runs) * 1e6 / CurrentLayer::groupSize);
    delete model;
    for (const char* suffix : {".cdl", ".nc"}) fs::remove(base.string() + suffix);
}

} // namespace

int main(int argc, char** argv)
{
    // The objects register for picking, as in the program.
    installInput();
    const bool small = bench::smallSize(argc, argv);
    // The defaults depend on --small and the options are taken after them, so a given option wins:
    // --small --rows 80 asks 20,000 queries of 6 steps of 80 x 80.
    int n = small ? 20000 : 2000000, rows = small ? 40 : 200, steps = small ? 6 : 48;
    bench::Options()
        .value("--queries", "n", "velocity queries", [&](const char* v) { n = std::atoi(v); })
        .value("--rows", "n", "rows (and columns) of the grid", [&](const char* v) { rows = std::atoi(v); })
        .value("--steps", "n", "time steps of the grid", [&](const char* v) { steps = std::atoi(v); })
        .take(argc, argv);
    queries(n, rows, steps);
    // These sizes follow --small alone; --rows and --steps change only the query grid.
    floaters(small ? 20 : 60, small ? 5 : 25);
    // Neither measurement returns a result, so the status is asked for after both have had the
    // chance to report a failure.
    return bench::exitStatus();
}
