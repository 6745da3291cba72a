/*
 * Checks how netCDF files are opened, searched and closed through File and the Var, Dim and Att
 * handles it gives out. The first tests write their own input into a temporary folder, while the
 * SampleFile ones start from a sample already open as file. Failure is expected in two forms: a
 * handle that converts to false, and an exception with a fixed message once that handle is used.
 * Handles do not keep the file open, so the closing tests follow them until the last File sharing
 * it lets go. Opens are counted through inotify, which ties that test to Linux.
 */
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/tests/SampleFile.h"

#include <gtest/gtest.h>

#include <netcdf.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

using kyrx::netcdf::Att;
using kyrx::netcdf::Dim;
using kyrx::netcdf::File;
using kyrx::netcdf::Var;
using kyrx_test::SampleFile;

TEST(NetcdfFileOpen, MissingEmptyAndForeignFilesAreInvalidAndThrowOnUse)
{
    kyrx_test::NetcdfFolder folder;
    const std::string text = folder.file("notes.nc");
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed to disk
    // before File looks at it.
    std::ofstream(text) << "netcdf? no, just text\n";
    const std::string empty = folder.file("empty.nc");
    std::ofstream(empty).close();

    File files[] = {File(), File(folder.file("missing.nc")), File(text), File(empty)};
    for (File& file : files) {
        EXPECT_FALSE(file);
        EXPECT_FALSE(file.IsValid());
        EXPECT_NETCDF_THROW(file.CheckValid(), "Invalid File");
        EXPECT_NETCDF_THROW(file.GetVar("t"), "Invalid File");
        EXPECT_NETCDF_THROW(file.GetVar(0), "Invalid File");
        EXPECT_NETCDF_THROW(file.GetDim("x"), "Invalid File");
        EXPECT_NETCDF_THROW(file.GetAtt("scene"), "Invalid File");
        EXPECT_NETCDF_THROW(file.NumVars(), "Invalid File");
        EXPECT_NETCDF_THROW(file.NumDims(), "Invalid File");
        EXPECT_NETCDF_THROW(file.NumAtts(), "Invalid File");
    }
}

TEST(NetcdfFileOpen, TooManyVariablesForTheClassInterfaceIsRefused)
{
    // The class interface keeps at most 8192 variables per file.
    kyrx_test::NetcdfFolder folder;
    std::ostringstream cdl;
    cdl << "netcdf many {\nvariables:\n";
    for (int i = 0; i < 8200; ++i)
        cdl << "  int v" << i << " ;\n";
    cdl << "}\n";
    const std::string path = folder.generate(cdl.str(), "many.nc");
    // generate returns an empty path when ncgen fails; without this stop File would be invalid for
    // that reason and the test would pass without reaching the limit.
    ASSERT_FALSE(path.empty());
    File file(path);
    EXPECT_FALSE(file);
    EXPECT_NETCDF_THROW(file.NumVars(), "Invalid File");
}

namespace {

/// How often the action opens the file, as the kernel sees it. Closes are
/// watched too: the kernel merges repeated events that are not yet read.
int OpensOf(const std::string& path, const std::function<void()>& action)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch has to exist before the action runs, or its opens go unseen.
    if (watch < 0 || inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ADD_FAILURE() << "inotify cannot watch " << path;
        return -1;
    }
    action();
    // Open, close, open queues three distinct events and counts 2; with opens alone watched, the
    // two could merge and count 1.
    int opens = 0;
    alignas(inotify_event) char events[4096];
    // The descriptor is non-blocking, so read returns -1 once the queue is drained and the loop
    // ends instead of waiting.
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
        // Events vary in size: a fixed header, then len bytes of name.
        for (char* p = events; p < events + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN)
                ++opens;
    }
    close(watch);
    return opens;
}

} // namespace

// A File opens its file as often as one plain open of the netCDF library
// does: the counts the class interface can hold are checked on that open.
TEST(NetcdfFileOpen, TheFileIsOpenedOnce)
{
    kyrx_test::NetcdfFolder folder;
    for (const char* kind : {"classic", "nc4"}) {
        const std::string path = folder.generate(kyrx_test::sampleCdl, std::string("once-") + kind + ".nc", kind);
        ASSERT_FALSE(path.empty()) << kind;
        // The baseline is measured for each kind, not assumed to be 1. ASSERT_EQ inside the lambda
        // leaves only the lambda, not the test.
        const int plain = OpensOf(path, [&] {
            int id = -1;
            ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR);
            nc_close(id);
        });
        // Also stops on the -1 of a failed watch, which would otherwise equal a second -1 below.
        ASSERT_GT(plain, 0) << kind;
        int vars = 0;
        // The temporary File is gone when the statement ends, so its whole life falls inside the
        // watched action.
        EXPECT_EQ(OpensOf(path, [&] { vars = File(path).NumVars(); }), plain) << kind;
        EXPECT_EQ(vars, 8) << kind;
    }
}

TEST_F(SampleFile, CountsAndLookupsByNameAndIndex)
{
    EXPECT_EQ(2, file.NumAtts());
    EXPECT_EQ(5, file.NumDims());
    EXPECT_EQ(8, file.NumVars());

    const Var t = file.GetVar("t");
    ASSERT_TRUE(t);
    EXPECT_EQ("t", t.Name());
    // All elements count, records included: 2 times, 3 y and 4 x give 24.
    EXPECT_EQ(24, t.NumVals());
    EXPECT_EQ(3, t.NumDims());
    EXPECT_EQ(3, t.NumAtts());
    EXPECT_EQ("count", file.GetVar(3).Name());
    // Exact names: "Lat" and "lat" are different variables.
    EXPECT_EQ(4, file.GetVar("Lat").NumVals());
    EXPECT_EQ(3, file.GetVar("lat").NumVals());

    const Dim time = file.GetDim("time");
    ASSERT_TRUE(time);
    EXPECT_TRUE(time.IsUnlimited());
    EXPECT_EQ(2, time.Size());
    EXPECT_EQ("y", file.GetDim(1).Name());
    EXPECT_EQ(3, file.GetDim(1).Size());
    EXPECT_FALSE(file.GetDim("x").IsUnlimited());
    EXPECT_EQ("x", t.GetDim(2).Name());
    EXPECT_EQ(4, t.GetDim(2).Size());

    EXPECT_TRUE(file.GetAtt("scene"));
    EXPECT_EQ("version", file.GetAtt(1).Name());
    EXPECT_EQ("scale", t.GetAtt("scale").Name());
    EXPECT_EQ("offset", t.GetAtt(2).Name());
}

TEST_F(SampleFile, AbsentNamesAndIndexesGiveInvalidHandles)
{
    const Var t = file.GetVar("t");
    // Each of the three lists has a name in the wrong case, the first index past the end, -1 and a
    // default handle.
    const Var vars[] = {file.GetVar("T"), file.GetVar("none"), file.GetVar(""), file.GetVar(8),
                        file.GetVar(-1), Var()};
    for (const Var& var : vars) {
        EXPECT_FALSE(var);
        EXPECT_NETCDF_THROW(var.Name(), "Invalid Component");
        // The component check runs before the variable check, hence not "Invalid variable".
        EXPECT_NETCDF_THROW(var.NumDims(), "Invalid Component");
    }
    const Dim dims[] = {file.GetDim("X"), file.GetDim(5), file.GetDim(-1), t.GetDim(3), Dim()};
    for (const Dim& dim : dims) {
        EXPECT_FALSE(dim);
        EXPECT_NETCDF_THROW(dim.Size(), "Invalid Dimension");
    }
    const Att atts[] = {file.GetAtt("Scene"), file.GetAtt(2), file.GetAtt(-1), t.GetAtt("unit"),
                        t.GetAtt(3), Att()};
    for (const Att& att : atts) {
        EXPECT_FALSE(att);
        EXPECT_NETCDF_THROW(att.NumVals(), "Invalid Component");
    }
}

TEST_F(SampleFile, ComponentsTurnInvalidWhenTheLastSharingFileCloses)
{
    File copy = file;
    Var t = file.GetVar("t");
    const Dim x = file.GetDim("x");
    const Att scene = file.GetAtt("scene");
    const Att units = t.GetAtt("units");

    file.Close();
    EXPECT_FALSE(file);
    EXPECT_NETCDF_THROW(file.NumVars(), "Invalid File");
    // The copy still shares the open file.
    EXPECT_TRUE(copy);
    EXPECT_TRUE(t && x && scene && units);
    EXPECT_EQ(4, x.Size());

    copy.Close();
    EXPECT_FALSE(t);
    EXPECT_FALSE(x);
    EXPECT_FALSE(scene);
    EXPECT_FALSE(units);
    // Room for one record, 1 * 3 * 4 values.
    short values[12];
    EXPECT_NETCDF_THROW(t.Get(values, 1, 3, 4), "Invalid Component");
    EXPECT_NETCDF_THROW(t.SetCur(0), "Invalid Component");
    EXPECT_NETCDF_THROW(x.Name(), "Invalid Dimension");
    EXPECT_NETCDF_THROW(units.As<std::string>(0), "Invalid Component");
}

TEST_F(SampleFile, ReopeningReleasesTheFileHeldBefore)
{
    const Var t = file.GetVar("t");
    file.OpenReadOnly(folder.file("missing.nc"));
    EXPECT_FALSE(file);
    // The old file is released even though the new open failed.
    EXPECT_FALSE(t);
    file.OpenReadOnly(path);
    EXPECT_TRUE(file);
    EXPECT_TRUE(file.GetVar("t"));
}
