/*
 * Checks the handlers that gather the soundings of one grid cell, going through the NewHandler
 * method of each sounding kind rather than naming the handler classes. Samples go in through Add,
 * with or without a time, and the results are read back as the current value or as the value at a
 * given time. The handlers come back as raw pointers, so the tests wrap them in a unique_ptr.
 */
#include "objects/terrain/QPN_DataHandler.h"
#include "objects/terrain/XYZPoint.h"
#include "objects/terrain/XYZPointAvg.h"
#include "objects/terrain/XYZPointMin.h"
#include "objects/terrain/XYZPointWA.h"

#include "kyrx/math/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const float nan = kyrx::Nan<float>();

// Sends the heights in order through one reused sample, changing only its z, so its other fields
// stay the same for every Add.
std::unique_ptr<QPN_DataHandler> feed(QPN_Data& kind, const std::vector<float>& heights)
{
    std::unique_ptr<QPN_DataHandler> h(kind.NewHandler(0, 0));
    for (float z : heights) {
        kind.z = z;
        h->Add(kind);
    }
    return h;
}

TEST(CellAggregator, EachKindMakesItsOwnAggregatorAndStartsEmpty)
{
    QPN_Data plain;
    EXPECT_EQ(plain.NewHandler(0, 0), nullptr);
    XYZPoint s;
    XYZPointAvg sa;
    XYZPointMin mn;
    XYZPointWA swa;
    for (QPN_Data* kind : std::vector<QPN_Data*>{&s, &sa, &mn, &swa}) {
        std::unique_ptr<QPN_DataHandler> h(kind->NewHandler(1, 2));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(std::isnan(h->GetAverage()));
        EXPECT_TRUE(std::isnan(h->GetAlternateData()));
        EXPECT_TRUE(std::isnan(h->GetAverage(5.0)));
    }
}

TEST(CellAggregator, SortedMethodReportsTheLowerMiddle)
{
    // The position is n / 2 - 1 in integer arithmetic. Four values give position 1, the second
    // smallest; five also give 1, so 1 to 5 answers 2 and not the median 3; three give 0, the
    // smallest.
    struct Case {
        std::vector<float> heights;
        float expected;
    } cases[] = {
        {{5}, 5},
        {{1, 2}, 1},
        {{3, 1, 2}, 1},
        {{4, 1, 3, 2}, 2},
        {{5, 4, 3, 2, 1}, 2},
        {{6, 1, 5, 2, 4, 3}, 3},
    };
    for (const Case& c : cases) {
        XYZPoint s;
        EXPECT_EQ(feed(s, c.heights)->GetAverage(), c.expected) << c.heights.size() << " values";
    }
}

TEST(CellAggregator, MeanDividesTheAlternateSumByAllSamples)
{
    XYZPointAvg sa;
    std::unique_ptr<QPN_DataHandler> h(sa.NewHandler(0, 0));
    sa.z = 2;
    h->Add(sa);
    sa.z = 4;
    sa.alternate = 10;
    h->Add(sa);
    EXPECT_FLOAT_EQ(h->GetAverage(), 3);
    // The first sample brought no 10 of its own but still counts in the divisor: 10 / 2 = 5.
    EXPECT_FLOAT_EQ(h->GetAlternateData(), 5);
}

TEST(CellAggregator, MinMethodKeepsTheGreatestHeightAndIgnoresNaN)
{
    XYZPointMin mn;
    std::unique_ptr<QPN_DataHandler> h = feed(mn, {-12, -10, -15});
    EXPECT_EQ(h->GetAverage(), -10);
    // NaN > -10 is false, so the kept height stands.
    mn.z = nan;
    h->Add(mn);
    EXPECT_EQ(h->GetAverage(), -10);
}

TEST(CellAggregator, WeightedMeanFallsOffWithDistanceInsideTheFootprint)
{
    // At the centre the weight is 1; at 1 of footprint 2 it is 0.5.
    XYZPointWA centre(0, 0, 10, 100, 2);
    // Weight 1 - 1 / 2 = 0.5, so the height becomes (10 + 20) / 1.5 = 20 and the alternate (100 +
    // 200) / 1.5 = 200.
    XYZPointWA halfway(1, 0, 40, 400, 2);
    XYZPointWA onEdge(2, 0, 1000, nan, 2);
    std::unique_ptr<QPN_DataHandler> h(centre.NewHandler(0, 0));
    h->Add(centre);
    EXPECT_FLOAT_EQ(h->GetAverage(), 10);
    h->Add(halfway);
    EXPECT_FLOAT_EQ(h->GetAverage(), (10 * 1 + 40 * 0.5f) / 1.5f);
    EXPECT_FLOAT_EQ(h->GetAlternateData(), (100 * 1 + 400 * 0.5f) / 1.5f);
    h->Add(onEdge); // exactly at the footprint: ignored
    EXPECT_FLOAT_EQ(h->GetAverage(), (10 * 1 + 40 * 0.5f) / 1.5f);

    // Far samples with a footprint above 1 never weigh less than zero.
    XYZPointWA far(3, 0, -50, nan, 4);
    std::unique_ptr<QPN_DataHandler> g(far.NewHandler(0, 0));
    g->Add(far);
    // The weight is 1 - 3 / 4 = 0.25. A lone sample gives back its own height whatever its weight:
    // -12.5 / 0.25 = -50.
    EXPECT_FLOAT_EQ(g->GetAverage(), -50);

    // Distance 0 is not below footprint 0, so even a sample at the centre is refused.
    XYZPointWA noFootprint(0, 0, 7, nan, 0);
    std::unique_ptr<QPN_DataHandler> e(noFootprint.NewHandler(0, 0));
    e->Add(noFootprint, 10.0);
    EXPECT_TRUE(std::isnan(e->GetAverage()));
    EXPECT_EQ(e->historySize(), 0u); // a NaN result records no snapshot
}

TEST(CellAggregator, HistoryAnswersTheValueAtAnyTime)
{
    XYZPointAvg sa;
    std::unique_ptr<QPN_DataHandler> h(sa.NewHandler(0, 0));
    sa.z = 2;
    sa.alternate = 20;
    h->Add(sa, 10.0);
    sa.z = 4;
    sa.alternate = 40;
    h->Add(sa, 20.0);
    sa.z = 100;
    h->Add(sa, kyrx::Nan<double>()); // changes the value, records nothing
    // The snapshots are 2 at time 10 and (2 + 4) / 2 = 3 at time 20.
    EXPECT_EQ(h->historySize(), 2u);
    EXPECT_FLOAT_EQ(h->GetAverage(), 106.0f / 3);

    EXPECT_TRUE(std::isnan(h->GetAverage(5.0)));
    // The valid times describe the snapshot found by the last timed question, so each check of
    // them must follow its own GetAverage call. Time 5 lies before the first snapshot, hence NaN.
    EXPECT_TRUE(std::isnan(h->GetStartValidTime()));
    EXPECT_FLOAT_EQ(h->GetAverage(15.0), 2);
    EXPECT_FLOAT_EQ(h->GetAlternateData(15.0), 20);
    EXPECT_EQ(h->GetStartValidTime(), 10.0);
    EXPECT_EQ(h->GetEndValidTime(), 20.0);
    // The last snapshot holds on without an end. It answers 3 and not 106 / 3, because the height
    // 100 came without a time.
    EXPECT_FLOAT_EQ(h->GetAverage(25.0), 3);
    EXPECT_EQ(h->GetStartValidTime(), 20.0);
    EXPECT_TRUE(std::isnan(h->GetEndValidTime()));
    // Backwards in time again.
    EXPECT_FLOAT_EQ(h->GetAverage(10.0), 2);
}

} // namespace
