#ifndef KYRX_NETCDF_FILE_H
#define KYRX_NETCDF_FILE_H

#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Dim.h"
#include "kyrx/netcdf/Var.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

class NcFile;

namespace kyrx {
namespace netcdf {

/// A netCDF file open for reading. Copies share the open file, which closes
/// when the last handle that shares it goes; the variables, dimensions and
/// attributes handed out turn invalid then.
class File {
public:
    /// An empty handle.
    File();
    explicit File(const boost::filesystem::path& path);

    /// Opens the file read-only, releasing any file held before. Never
    /// throws: a file that cannot be opened leaves an invalid handle.
    void OpenReadOnly(const boost::filesystem::path& path);
    /// Releases this handle's share of the file and leaves the handle empty.
    void Close();

    /// The path the file was opened from; empty for an empty handle.
    const boost::filesystem::path& Path() const { return path_; }

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    /// Throws "Invalid File" unless valid.
    void CheckValid() const;

    int NumAtts() const;
    int NumDims() const;
    int NumVars() const;

    /// Global attribute; invalid when the file has none of that name or
    /// the index is out of range.
    Att GetAtt(const std::string& name) const;
    Att GetAtt(int index) const;
    /// Invalid when the file has no dimension of that name or the index is
    /// out of range.
    Dim GetDim(const std::string& name) const;
    Dim GetDim(int index) const;
    /// The first variable whose name is exactly name (case matters); empty
    /// when there is none.
    Var GetVar(const std::string& name) const;
    Var GetVar(int index) const;

private:
    NcFile& checked() const;

    boost::shared_ptr<NcFile> file_;
    boost::filesystem::path path_;
};

} // namespace netcdf
} // namespace kyrx

#endif
