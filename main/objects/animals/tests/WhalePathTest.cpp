// Whale tracks: samples paired, attitude changes, the ribbon, the cursor
// and the wavelength analysis that finds a synthetic track's dive period.
#include "testsupport/KyTestSupport.h"

#include "kyrx/XmlDoc.h"
#include "engine/pose/PosableStateInfo.h"
#include "objects/animals/WhalePath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class WhaleTrack : public KyFixture {};

// A track eastwards whose pitch swings with the period (in raw samples).
void swingingTrack(WhalePath& whale, int samples, double period, double amplitude)
{
    std::vector<WhalePath::Vec3> positions, attitudes;
    for (int k = 0; k < samples; ++k) {
        positions.push_back({static_cast<float>(k), 0, static_cast<float>(-10 * std::sin(2 * M_PI * k / period))});
        attitudes.push_back({0, static_cast<float>(amplitude * std::sin(2 * M_PI * k / period)), 0});
    }
    whale.setSamples(positions, attitudes);
}

TEST_F(WhaleTrack, TheAnalysisFindsTheDivePeriod)
{
    // Pairs halve the period: 24 raw samples make 12 samples a cycle.
    for (double period : {24.0, 30.0, 17.0}) {
        WhalePath* whale = add<WhalePath>("whale" + std::to_string(static_cast<int>(period)));
        swingingTrack(*whale, 2000, period, 15);
        ASSERT_EQ(whale->getSampleCount(), 1000);
        whale->advance(10);
        EXPECT_EQ(whale->getCursor(), 600);
        EXPECT_NEAR(whale->getWavelength(), period / 2, 0.5) << period;
    }
}

TEST_F(WhaleTrack, SamplesPairAttitudeChangesAndRibbon)
{
    WhalePath* whale = add<WhalePath>("whale");
    std::string xml = "<Object type=\"WhalePath\" label=\"whale\">";
    for (int k = 0; k < 7; ++k)
        xml += "<Position position=\"" + std::to_string(2 * k) + " 0 0\" orientation=\"0 0 0\"/>";
    xml += "</Object>";
    kyrx::xml::Doc doc;
    doc.Parse(xml);
    ASSERT_EQ(whale->LoadXML(doc.GetFirstNode(), dir.path, kyrx::netcdf::File()), whale);
    ASSERT_EQ(whale->getSampleCount(), 3);
    EXPECT_FLOAT_EQ(whale->getPosition(1)[0], 5);
    // Level, heading north: the right axis is east, the ribbon 2 to either side.
    EXPECT_NEAR(whale->getUpperRight(0)[0], 1 + 2, 1e-5);
    EXPECT_NEAR(whale->getUpperLeft(0)[0], 1 - 2, 1e-5);
    EXPECT_NEAR(whale->getLowerRight(0)[2], -0.4, 1e-5);

    // Changes over 0.2 rad (pitch) or 0.3 rad (roll) between samples are 0.
    std::vector<WhalePath::Vec3> positions(8, {0, 0, 0}), attitudes = {{0, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0, 5, 0}, {0, 30, 0}, {0, 30, 0}, {0, 30, 0}, {0, 30, 0}};
    whale->setSamples(positions, attitudes);
    ASSERT_EQ(whale->getSampleCount(), 4);
    EXPECT_NEAR(std::fabs(whale->getPitch()[1]), 5, 0.01);
    EXPECT_EQ(whale->getPitch()[2], 0) << "a 25 degree change";
    EXPECT_EQ(whale->getPitch()[3], 0);

    // The cursor moves by 10 without a number and stays on the track.
    swingingTrack(*whale, 2000, 24, 15);
    ASSERT_EQ(run("ky tellObject whale advance"), TCL_OK) << result;
    EXPECT_EQ(whale->getCursor(), 600);
    ASSERT_EQ(run("ky tellObject whale advance -10"), TCL_OK);
    EXPECT_EQ(whale->getCursor(), 590);
    ASSERT_EQ(run("ky tellObject whale advance 100000"), TCL_OK);
    EXPECT_EQ(whale->getCursor(), 999);
    const kyrx::Point<double> p = whale->getCursorPose()->getPosition(PoseMask::CurrentPosition);
    EXPECT_NEAR(p[0], 1998.5, 1e-3);
    ASSERT_EQ(run("ky tellObject whale list"), TCL_OK);
    EXPECT_NE(result.find("advance "), std::string::npos);
}

} // namespace
