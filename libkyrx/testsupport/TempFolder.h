#ifndef KYRX_TESTSUPPORT_TEMPFOLDER_H
#define KYRX_TESTSUPPORT_TEMPFOLDER_H

#include <boost/filesystem/path.hpp>

#include <string>

namespace kyrx {
namespace test {

/// A fresh folder of its own below the system's temporary folder, removed
/// with everything in it when the object goes: tests running side by side,
/// or again, never meet each other's files.
///
///     kyrx::test::TempFolder folder("kyrx-image");
///     boost::filesystem::path file = folder.write("a.txt", "text");
class TempFolder {
public:
    /// The folder's name is the prefix and a random part.
    explicit TempFolder(const std::string& prefix = "kyrx-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const boost::filesystem::path& path() const { return path_; }
    boost::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    /// The path of a file in the folder, as text.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    /// Writes the bytes to a file in the folder and returns its path.
    boost::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    boost::filesystem::path path_;
};

} // namespace test
} // namespace kyrx

#endif
