// A read cell's data source handed to the closer is closed once waited
// for, and a second close waits for the first.
#include "objects/charts/ChartCloser.h"

#include <gtest/gtest.h>

#include <gdal.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

int openDatasets()
{
    GDALDatasetH* datasets = nullptr;
    int count = 0;
    GDALGetOpenDatasets(&datasets, &count);
    return count;
}

TEST(ChartCloser, ACellsSourceIsClosedOnceWaitedFor)
{
    const std::string cell = std::string(KYRX_TESTDATA) + "/s57/AA400001.000";
    const int before = openDatasets();
    for (int round = 0; round < 2; ++round) {
        auto source = std::unique_ptr<kyrx::ogr::DataSource>(new kyrx::ogr::DataSource(cell));
        ASSERT_TRUE(*source);
        std::vector<kyrx::ogr::Layer> layers{(*source)[0]};
        // The one before may still be closing.
        ASSERT_GE(openDatasets(), before + 1);
        ChartCloser::close(std::move(source), std::move(layers));
    }
    ChartCloser::wait();
    EXPECT_EQ(openDatasets(), before);
}

} // namespace
