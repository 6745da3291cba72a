/*
 * Reads the two velocity grids of one level from a netCDF file and answers velocities between
 * their points. The static helpers fetch dimensions, attributes and variables and turn whatever is
 * missing or misshapen into an exception that names it. read() uses them to check the sizes, claim
 * the memory budget and fill local grids, then hands these to assign(). The queries search the
 * time axis by bisection, so its times must not decrease.
 */
#include "objects/currents/CurrentField.h"

#include "kyrx/Exception.h"
#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Dim.h"
#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/GridSizeLimit.h"
#include "kyrx/netcdf/Packing.h"
#include "kyrx/netcdf/TimeUnits.h"
#include "kyrx/netcdf/Var.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

long CurrentField::dimensionLength(const kyrx::netcdf::File& file, const std::string& name)
{
    kyrx::netcdf::Dim dim = file.GetDim(name);
    if (!dim.IsValid()) throw kyrx::netcdf::Exception("Invalid Dimension: the model file has no dimension \"" + name + "\"");
    return dim.Size();
}

double CurrentField::globalNumber(const kyrx::netcdf::File& file, const std::string& name)
{
    kyrx::netcdf::Att att = file.GetAtt(name);
    if (!att.IsValid())
        throw kyrx::netcdf::Exception("Invalid Component: the model file has no global attribute \"" + name + "\"");
    return attributeNumber(att, "the global attribute \"" + name + "\"");
}

double CurrentField::attributeNumber(const kyrx::netcdf::Att& att, const std::string& what)
{
    // Text would convert character by character into a wrong number.
    if (att.IsText()) throw kyrx::netcdf::Exception("Get failed: " + what + " of the model file is text, not a number");
    try {
        return att.As<double>(0);
    } catch (const kyrx::netcdf::Exception& e) {
        throw kyrx::netcdf::Exception(std::string(e.what()) + ": " + what + " of the model file holds no number");
    }
}

// Compares the number of dimensions first, then each length in order, so a variable with the right
// lengths in another order is refused unless the lengths happen to be equal. The dimension names
// serve only the error message.
kyrx::netcdf::Var CurrentField::shapedVariable(const kyrx::netcdf::File& file, const std::string& name,
                                               const std::vector<long>& shape)
{
    kyrx::netcdf::Var var = file.GetVar(name);
    if (!var.IsValid()) throw kyrx::netcdf::Exception("Invalid variable: the model file has no variable \"" + name + "\"");
    bool fits = var.NumDims() == static_cast<int>(shape.size());
    for (int i = 0; fits && i < var.NumDims(); ++i) fits = var.GetDim(i).Size() == shape[static_cast<std::size_t>(i)];
    if (!fits) {
        std::string dims;
        for (int i = 0; i < var.NumDims(); ++i) dims += (i ? ", " : "") + var.GetDim(i).Name();
        throw kyrx::Exception("variable " + name + " (" + dims + ") does not have the model's shape");
    }
    return var;
}

std::vector<double> CurrentField::readTimes(const kyrx::netcdf::File& file)
{
    const long steps = dimensionLength(file, "time");
    kyrx::netcdf::Var var = shapedVariable(file, "time", {steps});
    std::vector<double> times(static_cast<std::size_t>(steps));
    // A model without steps is accepted and gives an empty axis; there is nothing to read or
    // convert.
    if (steps == 0) return times;
    var.SetCur(0L);
    var.Get(times);
    // The answer is the index of the first step without a time; an index equal to the size means
    // that every step has one.
    const std::size_t empty = kyrx::netcdf::TimeUnits::Convert(var, times);
    if (empty < times.size()) throw kyrx::Exception("time step " + std::to_string(empty) + " of the model has no time");
    return times;
}

std::size_t CurrentField::unpack(const kyrx::netcdf::Var& var, std::vector<float>& values)
{
    const kyrx::netcdf::Packing packing(var);
    std::size_t nan = 0;
    for (float& value : values) {
        // Counted before unpacking, so a fill value that the unpacking turns into NaN becomes 0
        // without being counted.
        if (std::isnan(value)) ++nan;
        const float unpacked = packing.Unpack(value);
        value = std::isnan(unpacked) ? 0 : unpacked;
    }
    return nan;
}

CurrentField::CurrentField() : numRows(0), numCols(0), cellSize(1), notNumbers(0) {}

// Everything is read into local variables and moved into the field at the end, so an exception on
// the way leaves the earlier grids, their count and their budget share as they were.
void CurrentField::read(const kyrx::netcdf::File& file, int index)
{
    const long steps = dimensionLength(file, "time");
    shapedVariable(file, "time", {steps});
    const float size = static_cast<float>(globalNumber(file, "cellsize"));
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(size > 0) || !std::isfinite(size)) throw kyrx::Exception("the cell size is not a positive number");
    const long cols = dimensionLength(file, "col");
    const long rows = dimensionLength(file, "row");
    // The times and both velocities of every step and cell are kept: a
    // netCDF-4 file stores nothing for values never written, so a small
    // file can declare far more than any memory holds. They stay within
    // the share that grids may take.
    const double bytes = static_cast<double>(steps) *
        (sizeof(double) + 2.0 * sizeof(float) * static_cast<double>(rows) * static_cast<double>(cols));
    // The byte count is worked out in double because a product of declared lengths could overflow
    // an integer. For 10 steps of 100 x 200 cells it is 10 x (8 + 8 x 20000) = 1600080 bytes. Rows
    // and columns must also fit in int, the type the field keeps them in.
    if (rows > std::numeric_limits<int>::max() || cols > std::numeric_limits<int>::max() ||
        !kyrx::netcdf::GridSizeLimit::Allows(bytes))
        throw kyrx::Exception("the model's " + std::to_string(steps) + " time steps of " + std::to_string(cols) + " x " +
                              std::to_string(rows) + " cells do not fit in memory");
    // Taken before the large vectors are allocated, so that a refusal comes ahead of the memory
    // use.
    kyrx::Budget::Share taken = kyrx::Budget::Take(
        static_cast<std::uint64_t>(bytes), std::to_string(steps) + " time steps of the current model's " +
                                               std::to_string(cols) + " x " + std::to_string(rows) + " cells");
    std::vector<double> axis = readTimes(file);
    std::vector<long> shape{steps, rows, cols};
    // A level index adds the sigma dimension to the expected shape; a negative one expects grids
    // without it.
    if (index >= 0) {
        const long levels = dimensionLength(file, "sigma");
        if (index >= levels)
            throw kyrx::Exception("layer index " + std::to_string(index) + " is not below the number of sigma levels (" +
                                  std::to_string(levels) + ")");
        shape = {steps, levels, rows, cols};
    }
    kyrx::netcdf::Var uVar = shapedVariable(file, "u", shape);
    kyrx::netcdf::Var vVar = shapedVariable(file, "v", shape);
    const std::size_t plane = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    std::vector<float> us(plane * static_cast<std::size_t>(steps)), vs(us.size());
    // One time step is read per pass, straight into its place in the flat vector. With 20000 cells
    // a step, step 3 starts at value 60000. A grid without cells skips the loop.
    for (long t = 0; t < steps && plane > 0; ++t) {
        float* uTo = us.data() + plane * static_cast<std::size_t>(t);
        float* vTo = vs.data() + plane * static_cast<std::size_t>(t);
        if (index < 0) {
            uVar.SetCur(t, 0, 0);
            uVar.Get(uTo, 1, rows, cols);
            vVar.SetCur(t, 0, 0);
            vVar.Get(vTo, 1, rows, cols);
        } else {
            uVar.SetCur(t, index, 0, 0);
            uVar.Get(uTo, 1, 1, rows, cols);
            vVar.SetCur(t, index, 0, 0);
            vVar.Get(vTo, 1, 1, rows, cols);
        }
    }
    // -999 marks a cell without data as well.
    const std::size_t nan = unpack(uVar, us) + unpack(vVar, vs);
    // Runs after the unpacking, so the marker is compared with unpacked velocities, not with the
    // stored numbers of a packed variable.
    for (std::vector<float>* grid : {&us, &vs})
        for (float& value : *grid)
            if (value == noData) value = 0;
    assign(std::move(axis), static_cast<int>(rows), static_cast<int>(cols), size, std::move(us), std::move(vs));
    // Must follow assign(), which resets the count to 0.
    notNumbers = nan;
    share = std::move(taken);
}

// Checks nothing: the caller must pass grids of matching size, a cell size above zero and times in
// ascending order, since the queries index, divide and search on that footing.
void CurrentField::assign(std::vector<double> t, int rows, int cols, double size, std::vector<float> us,
                          std::vector<float> vs)
{
    times = std::move(t);
    numRows = rows;
    numCols = cols;
    cellSize = size;
    u = std::move(us);
    v = std::move(vs);
    notNumbers = 0;
}

int CurrentField::timestep(double time) const
{
    // The last step at or before the time: with equal times, the later.
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    // With times 0, 10, 10, 20, the time 10 gives step 2, the time 25 gives step 3, and the time
    // -5 gives step 0.
    return after == times.begin() ? 0 : static_cast<int>(after - times.begin()) - 1;
}

int CurrentField::bracket(double time) const
{
    const int last = static_cast<int>(times.size()) - 1;
    // With times 0, 10, 20, the time 10 finds step 1 and answers 0, so an exact step time is the
    // upper end of its bracket. A time past the end is held to the last step and answers 1; an
    // empty axis answers 0.
    int k = static_cast<int>(std::lower_bound(times.begin(), times.end(), time) - times.begin());
    if (k > last) k = last;
    return k > 0 ? k - 1 : 0;
}

bool CurrentField::velocityAt(double x, double y, double time, double& uOut, double& vOut) const
{
    uOut = vOut = 0;
    // The negated comparisons also refuse a NaN time, and the test for an empty field must come
    // first because front() and back() need an element.
    if (empty() || !(time >= times.front()) || !(time <= times.back())) return false;
    const double gx = x / cellSize, gy = y / cellSize;
    if (!(gx >= 0) || !(gy >= 0) || gx >= numCols - 1 || gy >= numRows - 1) return false;
    const int col = static_cast<int>(gx), row = static_cast<int>(gy);
    const int k = bracket(time);
    // A model of one step, or two steps at one time, has nothing to blend.
    const int k1 = k + 1 < static_cast<int>(times.size()) ? k + 1 : k;
    const double span = times[static_cast<std::size_t>(k1)] - times[static_cast<std::size_t>(k)];
    // The weight of the later step: with steps at 10 and 20, the time 12.5 gives 0.25. A zero span
    // gives 0 rather than a division by zero.
    const double ft = span > 0 ? (time - times[static_cast<std::size_t>(k)]) / span : 0;
    const double fx = gx - col, fy = gy - row;
    const std::size_t a = offset(k, row, col), b = offset(k1, row, col);
    const std::size_t up = static_cast<std::size_t>(numCols);
    // The first digit stands for the row and the second for the column. With fx = 0.25 and fy =
    // 0.5 the weights are 0.375, 0.125, 0.375 and 0.125, which add up to 1.
    const double w00 = (1 - fx) * (1 - fy), w01 = fx * (1 - fy), w10 = (1 - fx) * fy, w11 = fx * fy;
    auto blend = [&](const std::vector<float>& g) {
        // Blends one corner in time; the line after it blends the four corners in space. Adding
        // the number of columns to an offset moves up one row.
        auto at = [&](std::size_t i) { return g[a + i] * (1 - ft) + g[b + i] * ft; };
        return at(0) * w00 + at(1) * w01 + at(up) * w10 + at(up + 1) * w11;
    };
    uOut = blend(u);
    vOut = blend(v);
    return true;
}
