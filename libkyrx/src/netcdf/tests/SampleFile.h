#ifndef KYRX_NETCDF_TESTS_SAMPLEFILE_H
#define KYRX_NETCDF_TESTS_SAMPLEFILE_H

#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/tests/NetcdfFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace kyrx_test {

/// Two records of a short grid t(time, y, x), a few small variables of
/// every classic type, one of six dimensions, and attributes on the file
/// and on t.
const char* const sampleCdl = R"(netcdf sample {
dimensions:
    time = UNLIMITED ;
    y = 3 ;
    x = 4 ;
    len = 8 ;
    one = 1 ;
variables:
    short t(time, y, x) ;
        t:units = "degC" ;
        t:scale = 0.5f, 2.f ;
        t:offset = -1.25 ;
    float lat(y) ;
    double depth ;
    int count(x) ;
    byte flags(x) ;
    char label(len) ;
    double Lat(x) ;
    byte six(one, one, one, one, one, one) ;

// global attributes:
    :scene = "<KY><o c=\"1 0 0\"/></KY>" ;
    :version = 3 ;
data:
    t = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
        -13, -14, -15, -16, 17, 18, 19, 20, 21, 22, 23, 24 ;
    lat = 10.5, 11.5, 12.5 ;
    depth = 3.25 ;
    count = 100, 200, 300, 400 ;
    flags = 1, -2, 3, -4 ;
    label = "abc" ;
    Lat = 1, 2, 3, 4 ;
    six = 7 ;
}
)";

class SampleFile : public testing::Test {
protected:
    void SetUp() override
    {
        path = folder.generate(sampleCdl, "sample.nc");
        ASSERT_FALSE(path.empty()) << "ncgen failed";
        file = kyrx::netcdf::File(path);
        ASSERT_TRUE(file);
    }

    NetcdfFolder folder;
    std::string path;
    kyrx::netcdf::File file;
};

} // namespace kyrx_test

/// Expects the statement to throw a kyrx::netcdf::Exception with that text.
#define EXPECT_NETCDF_THROW(statement, text)              \
    do {                                                  \
        try {                                             \
            statement;                                    \
            ADD_FAILURE() << #statement " did not throw"; \
        } catch (const kyrx::netcdf::Exception& e) {      \
            EXPECT_STREQ(text, e.what()) << #statement;   \
        }                                                 \
    } while (false)

#endif
