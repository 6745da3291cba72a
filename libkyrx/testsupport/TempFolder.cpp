/*
 * Creates a randomly named folder in the constructor and deletes its whole tree in the destructor.
 */
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>

#include <fstream>

namespace kyrx {
namespace test {

TempFolder::TempFolder(const std::string& prefix)
    : path_(boost::filesystem::temp_directory_path() /
            boost::filesystem::unique_path(prefix + "-%%%%-%%%%-%%%%"))
{
    boost::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // Taking an error code keeps remove_all from throwing out of the destructor.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

boost::filesystem::path TempFolder::write(const std::string& name, const std::string& bytes) const
{
    const boost::filesystem::path file = path_ / name;
    // The temporary stream closes with this statement, before the path is returned.
    std::ofstream(file.string(), std::ios::binary) << bytes;
    return file;
}

} // namespace test
} // namespace kyrx
