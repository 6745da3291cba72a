#ifndef KYRX_OBJECTS_CURRENTS_CURRENTFIELD_H
#define KYRX_OBJECTS_CURRENTS_CURRENTFIELD_H

#include "kyrx/Budget.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/Var.h"

#include <cstddef>
#include <string>
#include <vector>

/// The velocity grids of one level of a current model over all its time
/// steps: u eastward (along columns, +x) and v northward (along rows, +y),
/// in scene units per second, on square cells whose corner (row r, column
/// c) lies at x = c × cellSize, y = r × cellSize from the grid's origin.
/// The field answers velocities anywhere inside the grid and the time
/// range, linear in time and bilinear in space; coordinates here are
/// local (relative to the origin).
class CurrentField {
public:
    /// The value that marks a cell without data in the model file.
    static constexpr float noData = -999.0f;

    CurrentField();

    /// Reads the time axis (readTimes), the cell size, the grid size and
    /// the grids of "u" and "v" (level index of a (time, sigma, row, col)
    /// pair, or the (time, row, col) pair when index < 0). Packed grids are
    /// unpacked (kyrx::netcdf::Packing). Cells without data read as 0: those
    /// the variables mark so (fills and missing values), velocities of
    /// exactly -999, and values that are no numbers (counted in
    /// notNumberCount). Throws the netCDF exception for a missing name or an
    /// unreadable packing attribute, and a kyrx::Exception when the shapes
    /// do not fit the grid or a time step has no time, or when the grids do
    /// not fit in the budgets of loaded data (kyrx::BudgetRefusal).
    void read(const kyrx::netcdf::File& file, int index);
    /// Takes the grids as they are (tests and benchmarks): u and v hold
    /// times.size() × rows × cols values each.
    void assign(std::vector<double> times, int rows, int cols, double cellSize, std::vector<float> u,
                std::vector<float> v);

    /// The velocity at the local point and time, into u and v: false (and
    /// zero velocity) outside the time range or outside the cells whose
    /// four corners the grid holds; the last row and column are never the
    /// base of a cell.
    bool velocityAt(double x, double y, double time, double& u, double& v) const;
    /// The index of the last time step at or before the time; 0 when none.
    int timestep(double time) const;
    /// The lower step of the interpolation bracket of a time inside the
    /// range: the step before the first whose time is not below it.
    int bracket(double time) const;

    /// The times of the model's steps, variable "time" along dimension
    /// "time", unpacked in double precision when packed
    /// (kyrx::netcdf::Packing). A kyrx::Exception naming the first step
    /// whose time the variable marks as missing, or that is no number; the
    /// netCDF exception for a missing name or an unreadable packing
    /// attribute.
    static std::vector<double> readTimes(const kyrx::netcdf::File& file);
    /// The length of the file's dimension; the netCDF exception ("Invalid
    /// Dimension", naming the dimension) when it has none of that name.
    static long dimensionLength(const kyrx::netcdf::File& file, const std::string& name);
    /// The first value of the file's numeric global attribute; the netCDF
    /// exception naming the attribute when it is missing ("Invalid
    /// Component"), text or unreadable ("Get failed").
    static double globalNumber(const kyrx::netcdf::File& file, const std::string& name);
    /// The first value of a numeric attribute; "Get failed" naming it as
    /// `what` (such as: the global attribute "localx") when it is text or
    /// unreadable.
    static double attributeNumber(const kyrx::netcdf::Att& att, const std::string& what);
    /// Turns the values read from the variable into what they stand for
    /// (kyrx::netcdf::Packing): those it marks as without data, and those
    /// that are no numbers, become 0, the others of a packed variable are
    /// unpacked. Answers how many were no numbers (NaN); the netCDF
    /// exception when a packing attribute cannot be read.
    static std::size_t unpack(const kyrx::netcdf::Var& var, std::vector<float>& values);
    /// The variable, checked to run along exactly these dimension lengths
    /// (a kyrx::Exception otherwise); the netCDF exception ("Invalid
    /// variable", naming it) when the file has none of that name.
    static kyrx::netcdf::Var shapedVariable(const kyrx::netcdf::File& file, const std::string& name,
                                            const std::vector<long>& shape);

    float uAt(int t, int row, int col) const { return u[offset(t, row, col)]; }
    float vAt(int t, int row, int col) const { return v[offset(t, row, col)]; }

    int getNumTimes() const { return static_cast<int>(times.size()); }
    int getNumRows() const { return numRows; }
    int getNumCols() const { return numCols; }
    double getCellSize() const { return cellSize; }
    const std::vector<double>& getTimes() const { return times; }
    double firstTime() const { return times.empty() ? 0 : times.front(); }
    double lastTime() const { return times.empty() ? 0 : times.back(); }
    bool empty() const { return times.empty() || numRows < 1 || numCols < 1; }
    /// The values of both grids, and how many of them the file held as no
    /// numbers (NaN).
    std::size_t valueCount() const { return u.size() + v.size(); }
    std::size_t notNumberCount() const { return notNumbers; }

private:
    std::size_t offset(int t, int row, int col) const
    {
        return (static_cast<std::size_t>(t) * numRows + row) * numCols + col;
    }

    std::vector<double> times;
    int numRows;
    int numCols;
    double cellSize;
    std::vector<float> u;
    std::vector<float> v;
    std::size_t notNumbers;
    /// What the grids read hold of the budgets of loaded data.
    kyrx::Budget::Share share;
};

#endif
