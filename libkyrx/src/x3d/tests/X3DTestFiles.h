#ifndef KYRX_X3D_TESTS_X3DTESTFILES_H
#define KYRX_X3D_TESTS_X3DTESTFILES_H

#include <boost/filesystem.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace kyrx {
namespace test {

/// A temporary folder for the files of one test, removed with the object.
class TempFolder {
public:
    TempFolder()
        : path_(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("kyrx-x3d-%%%%%%%%"))
    {
        boost::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path_, ignored);
    }
    boost::filesystem::path const& path() const { return path_; }

    /// Writes a file in the folder and returns its path.
    boost::filesystem::path write(std::string const& name, std::string const& text) const
    {
        boost::filesystem::path const file = path_ / name;
        std::ofstream(file.string(), std::ios::binary) << text;
        return file;
    }

    /// An X3D document whose Scene holds the given text.
    boost::filesystem::path scene(std::string const& body, std::string const& name = "model.x3d") const
    {
        return write(name, "<?xml version='1.0'?>\n<X3D profile='Interchange'><head/><Scene>" + body +
                               "</Scene></X3D>\n");
    }

private:
    boost::filesystem::path path_;
};

/// Collects what is written to the error stream while it lives.
class CaptureErrors {
public:
    CaptureErrors() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CaptureErrors() { std::cerr.rdbuf(old_); }
    std::string text() const { return text_.str(); }
    int lines() const
    {
        std::string const t = text_.str();
        int n = 0;
        for (char c : t)
            n += c == '\n';
        return n;
    }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

} // namespace test
} // namespace kyrx

#endif
