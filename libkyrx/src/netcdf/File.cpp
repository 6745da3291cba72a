/*
 * Holds a shared netCDF file and hands out its attributes, dimensions and variables. Counts and
 * lookups first go through checked(), which throws on an invalid handle, and then take the library
 * guard around the calls to NcFile.
 */
#include "kyrx/netcdf/File.h"

#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/Library.h"

namespace kyrx {
namespace netcdf {

File::File() {}

File::File(const boost::filesystem::path& path) { OpenReadOnly(path); }

void File::OpenReadOnly(const boost::filesystem::path& path)
{
    // The new file is opened before the assignment releases the old one. The path is recorded even
    // when opening fails.
    file_ = Library::OpenReadOnly(path);
    path_ = path;
}

void File::Close()
{
    file_.reset();
    path_.clear();
}

bool File::IsValid() const
{
    if (!file_)
        return false;
    Library::Guard guard;
    return file_->is_valid();
}

void File::CheckValid() const
{
    if (!IsValid())
        throw Exception("Invalid File");
}

NcFile& File::checked() const
{
    // The reference does not share ownership; it is good only while this handle keeps file_.
    CheckValid();
    return *file_;
}

int File::NumAtts() const
{
    NcFile& file = checked();
    Library::Guard guard;
    return file.num_atts();
}

int File::NumDims() const
{
    NcFile& file = checked();
    Library::Guard guard;
    return file.num_dims();
}

int File::NumVars() const
{
    NcFile& file = checked();
    Library::Guard guard;
    return file.num_vars();
}

Att File::GetAtt(const std::string& name) const
{
    NcFile& file = checked();
    Library::Guard guard;
    return Att(file.get_att(name.c_str()), file_);
}

Att File::GetAtt(int index) const
{
    NcFile& file = checked();
    Library::Guard guard;
    // With 3 attributes, indexes 0 to 2 pass; others give an invalid handle without reaching
    // get_att.
    if (index < 0 || index >= file.num_atts())
        return Att();
    return Att(file.get_att(index), file_);
}

Dim File::GetDim(const std::string& name) const
{
    NcFile& file = checked();
    Library::Guard guard;
    return Dim(file.get_dim(name.c_str()), file_);
}

Dim File::GetDim(int index) const
{
    NcFile& file = checked();
    Library::Guard guard;
    if (index < 0 || index >= file.num_dims())
        return Dim();
    return Dim(file.get_dim(index), file_);
}

Var File::GetVar(const std::string& name) const
{
    NcFile& file = checked();
    Library::Guard guard;
    // Asks for the names the file has, one by one, never for one it lacks.
    for (int i = 0; i < file.num_vars(); ++i) {
        const Var var = GetVar(i);
        // Validity is tested first, so Name() is called only on a variable that tests valid.
        if (var && var.Name() == name)
            return var;
    }
    return Var();
}

Var File::GetVar(int index) const
{
    NcFile& file = checked();
    Library::Guard guard;
    if (index < 0 || index >= file.num_vars())
        return Var();
    return Var(file.get_var(index), file_);
}

} // namespace netcdf
} // namespace kyrx
