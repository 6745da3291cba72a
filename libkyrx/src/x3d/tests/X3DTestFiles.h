#ifndef KYRX_X3D_TESTS_X3DTESTFILES_H
#define KYRX_X3D_TESTS_X3DTESTFILES_H

#include "kyrx/testsupport/ReportLog.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>

#include <string>

namespace kyrx {
namespace test {

/// A temporary folder for the files of one test, removed with the object.
class X3DFolder : public TempFolder {
public:
    X3DFolder() : TempFolder("kyrx-x3d") {}

    /// An X3D document whose Scene holds the given text.
    boost::filesystem::path scene(std::string const& body, std::string const& name = "model.x3d") const
    {
        return write(name, "<?xml version='1.0'?>\n<X3D profile='Interchange'><head/><Scene>" + body + "</Scene></X3D>\n");
    }
};

/// Collects what the library reports for the error stream while it lives.
class CaptureErrors {
public:
    std::string text() const { return log_.errors(); }
    int lines() const
    {
        std::string const t = log_.errors();
        int n = 0;
        for (char c : t)
            n += c == '\n';
        return n;
    }

private:
    ReportLog log_;
};

} // namespace test
} // namespace kyrx

#endif
