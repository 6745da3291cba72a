#ifndef KYRX_NETCDF_VAR_H
#define KYRX_NETCDF_VAR_H

#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Dim.h"
#include "kyrx/netcdf/TypedComponent.h"

#include <string>
#include <vector>

class NcVar;

namespace kyrx {
namespace netcdf {

/// A variable of an open netCDF file. The file owns the variable; the
/// handle does not keep the file open. Reads start at the variable's read
/// corner, which stays where SetCur put it (all zeros at first).
class Var : public TypedComponent {
public:
    /// An empty, invalid variable.
    Var();
    Var(NcVar* var, const boost::weak_ptr<NcFile>& file);

    /// The component check ("Invalid Component"), then "Invalid variable"
    /// unless the component is a variable.
    NcVar* CheckValid() const;

    int NumDims() const;
    int NumAtts() const;
    /// The variable's dimension at that position; invalid when out of range.
    Dim GetDim(int index) const;
    /// The variable's attribute; invalid when it has none of that name.
    Att GetAtt(const std::string& name) const;
    Att GetAtt(int index) const;

    /// Places the read corner: one position per dimension of the variable,
    /// -1 for the dimensions it does not have. Throws "Set cursor failed"
    /// for a position beyond a fixed dimension, a negative position or more
    /// positions than the variable has dimensions.
    void SetCur(long p0 = -1, long p1 = -1, long p2 = -1, long p3 = -1, long p4 = -1);
    /// The same with exactly one position per dimension.
    void SetCur(const std::vector<long>& corner);

    /// Reads the block of e0 by e1 by ... values that starts at the read
    /// corner straight into values (0 for dimensions the variable does not
    /// have); the caller's buffer must hold the block. Throws "Get failed"
    /// when the library refuses (block outside the variable, wrong number
    /// of edges, a variable of more than five dimensions). T is signed
    /// char, short, int, float or double. Signed chars of a netCDF-4
    /// unsigned byte variable are its bytes as stored (200 reads as -56).
    template <class T>
    void Get(T* values, long e0 = 0, long e1 = 0, long e2 = 0, long e3 = 0, long e4 = 0) const;
    /// Reads as many values along the first dimension as the vector holds.
    template <class T>
    void Get(std::vector<T>& values) const;
    /// Reads the block into the vector, which must hold at least the product
    /// of the edges ("Get failed" otherwise).
    template <class T>
    void Get(std::vector<T>& values, long e0, long e1 = 0, long e2 = 0, long e3 = 0, long e4 = 0) const;
};

} // namespace netcdf
} // namespace kyrx

#endif
