#ifndef KYRX_NETCDF_PACKING_H
#define KYRX_NETCDF_PACKING_H

#include "kyrx/netcdf/Var.h"

#include <limits>
#include <vector>

namespace kyrx {
namespace netcdf {

/// What the stored values of a numeric variable stand for, as the netCDF
/// conventions and CF write them (GMT, GDAL and the ocean models' writers
/// among others). Some stored values mark a value without data: those of
/// the variable's _FillValue and missing_value attributes and, without a
/// _FillValue, the library's own fill value of the variable's type, which
/// stands wherever nothing was written (bytes, signed or not, have none:
/// every byte is a value). The others are packed: each stands for stored x
/// scale_factor + add_offset, 1 and 0 for the attribute the variable lacks.
/// The marks are stored values, compared before unpacking. Marks and bounds
/// given as text are passed over; a scale_factor or add_offset that is text
/// or no finite number is refused. An integer variable whose _Unsigned attribute
/// is "true" stores unsigned values in its signed type (as GDAL writes
/// bytes to netCDF-3 files): a negative stored value, and a negative mark,
/// stands for itself plus 2 to the power of the type's bits. CF's
/// valid_range (or valid_min and valid_max, either alone) bounds the
/// stored values: one outside the bounds marks no data too.
class Packing {
public:
    /// Values as they are stored: no marks, nothing packed.
    Packing();
    /// Reads the marks and the packing of the variable; throws the netCDF
    /// exception, naming the variable, when one of their attributes cannot
    /// be read or the packing is text or no finite number.
    explicit Packing(const Var& var);

    /// Whether a stored value, as read into a float, is no number, infinite,
    /// outside the valid range or one of the marks.
    bool IsEmpty(float stored) const;
    /// The same for a stored value read into a double (times and other
    /// values that a float holds too coarsely).
    bool IsEmpty(double stored) const;
    /// The value a stored one stands for; NaN for an empty one and for one
    /// whose unpacked value lies beyond the range of a float.
    float Unpack(float stored) const;
    /// The value a stored one read into a double stands for, unpacked in
    /// double precision; NaN for an empty one and for one whose unpacked
    /// value is not finite.
    double Unpack(double stored) const;
    /// Unpacks stored values read into doubles in place (NaN for the empty
    /// ones); answers the index of the first empty one, or the number of
    /// values when none is.
    std::size_t UnpackAll(std::vector<double>& values) const;
    /// Whether the variable carries a scale_factor or an add_offset.
    bool IsPacked() const { return packed_; }

private:
    /// The stored value as the unsigned one it stands for.
    double Stored(double stored) const;

    std::vector<double> marks_;
    double scale_;
    double offset_;
    double range_; ///< 2^bits of an unsigned variable's type, else 0
    double lowest_;  ///< the least valid stored value (-infinity: no bound)
    double highest_; ///< the greatest valid stored value (infinity: none)
    /// The two bounds as floats, for a float read of the variable.
    float lowestFloat_ = -std::numeric_limits<float>::infinity();
    float highestFloat_ = std::numeric_limits<float>::infinity();
    bool packed_;
};

} // namespace netcdf
} // namespace kyrx

#endif
