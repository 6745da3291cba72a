// Labels: the entry chosen by the view scale, the interest point, the
// messages for bad lines, and a writer whose files read back the same.
#include "objects/annotations/Label.h"

#include "objects/data/tests/DataTestSupport.h"

namespace {

// The first line of each label file here; the cases add the rest.
const std::string begin = "BEGIN LABEL 1.0\n";

// The text a view at this scale would show, or "none" when specAt finds no entry. The entry goes
// through effective first, because one without a text of its own shows the header's.
std::string textAt(const Label& l, double scale)
{
    const Label::LabelSpec* s = l.specAt(scale);
    return s ? *l.effective(*s).text : "none";
}

class LabelFiles : public DataFiles {};

} // namespace

TEST_F(LabelFiles, TheLastSpecWhoseScaleTheViewReachedShows)
{
    // Entries are tried in file order, and the search ends at the first whose scale is not
    // reached. With 1000 for A and then 500 for B, a view at 700 stops at A and keeps H, though
    // 500 is reached; at 1000 both are passed and B shows. An upper limit is inclusive: 500 still
    // shows H, 500.5 nothing. An entry without text falls back to the header's H, not to the A
    // before it, and entries beyond N_RECORDS are ignored.
    const struct {
        std::string file;
        std::vector<std::pair<double, const char*>> shown;
    } cases[] = {
        {"SCALE 100\nTEXT H\nLOCAL_ORIGIN 0 0 0\n", {{99, "none"}, {100, "H"}, {1e6, "H"}}},
        {"SCALE 0 500\nTEXT H\nLOCAL_ORIGIN 0 0 0\n", {{0.01, "H"}, {500, "H"}, {500.5, "none"}}},
        {"N_RECORDS 2\nTEXT H\nLOCAL_ORIGIN 0 0 0\nNEW_SCALE 1000\nTEXT A\nNEW_SCALE 500\nTEXT B\n",
         {{700, "H"}, {999, "H"}, {1000, "B"}, {2000, "B"}}},
        {"N_RECORDS 2\nTEXT H\nLOCAL_ORIGIN 0 0 0\nNEW_SCALE 10\nTEXT A\nNEW_SCALE 20\n",
         {{5, "H"}, {15, "A"}, {25, "H"}}},
        {"N_RECORDS 1\nTEXT H\nLOCAL_ORIGIN 0 0 0\nNEW_SCALE -3\nTEXT A\nNEW_SCALE 5\nTEXT B\n", {{1, "A"}, {1e9, "A"}}},
    };
    for (const auto& k : cases) {
        auto l = load<Label>("s.label", begin + k.file);
        ASSERT_TRUE(l);
        for (const auto& s : k.shown) EXPECT_EQ(textAt(*l, s.first), s.second) << k.file << "at scale " << s.first;
    }
    // Scales of 0 and below are all stored as -1, which any view reaches. The maximum is -1 too
    // when no SCALE line gives one, and then sets no upper limit.
    auto l = load<Label>("n.label", begin + "N_RECORDS 2\nLOCAL_ORIGIN 0 0 0\nNEW_SCALE 0\nNEW_SCALE -3\n");
    ASSERT_EQ(l->getSpecs().size(), 2u);
    EXPECT_EQ(l->getSpecs()[0].scale, -1);
    EXPECT_EQ(l->getSpecs()[1].scale, -1);
    EXPECT_EQ(l->getMaximumScale(), -1);
}

TEST_F(LabelFiles, InterestPointsAnchorTheTextAndRegionsDoNot)
{
    // The header's point is 10 0 5. The three entries replace it with a shorter point, replace it
    // with a region, and leave it alone.
    auto l = load<Label>("i.label", begin + "N_RECORDS 3\nINTEREST POINT 10 0 5\nLOCAL_ORIGIN 0 0 0\n"
                                            "NEW_SCALE 1\nINTEREST POINT 10\n"
                                            "NEW_SCALE 2\nINTEREST REGION 0 0 0 10 10 0\n"
                                            "NEW_SCALE 3\nTEXT inherits\n");
    ASSERT_TRUE(l);
    ASSERT_EQ(l->getSpecs().size(), 3u) << err;
    const Label::Effective h = l->effective(l->getHeaderSpec());
    // The style holds other flags as well, so the kind is masked out before comparing.
    EXPECT_EQ(h.style & Label::InterestKind, Label::InterestPoint);
    EXPECT_EQ(h.pointA[0], 10);
    EXPECT_EQ(h.pointA[2], 5);
    const Label::Effective one = l->effective(l->getSpecs()[0]);
    EXPECT_EQ(one.pointA[0], 10);
    EXPECT_EQ(one.pointA[1], 0);
    // A point is taken over whole or not at all: the header's z of 5 does not fill the gap.
    EXPECT_EQ(one.pointA[2], 0) << "missing coordinates are 0";
    const Label::Effective region = l->effective(l->getSpecs()[1]);
    EXPECT_EQ(region.style & Label::InterestKind, Label::InterestRegion);
    // The region's second corner, 10 10 0, is kept in pointB.
    EXPECT_EQ(l->getSpecs()[1].pointB[1], 10);
    const Label::Effective inherits = l->effective(l->getSpecs()[2]);
    // Inheritance goes straight to the header; the region in the entry just before has no
    // influence.
    EXPECT_EQ(inherits.style & Label::InterestKind, Label::InterestPoint);
    EXPECT_EQ(inherits.pointA[2], 5);
}

TEST_F(LabelFiles, BadLinesFailTheLoadWithTheirMessage)
{
    // SCALE and N_RECORDS count as header keywords, so they are refused once LOCAL_ORIGIN has
    // ended the header. The expected text may be just part of what was reported.
    const struct {
        std::string text, message;
    } cases[] = {
        {"INTEREST LINE 1 2 3\nLOCAL_ORIGIN 0 0 0\n", "Invalid INTEREST specification.  Should be\neither POINT or REGION."},
        {"LOCAL_ORIGIN 0 0 0\nN_RECORDS 1\nNEW_SCALE 3\nSCALE 4\n", "SCALE keyword not allowed after LOCAL_ORIGIN line."},
        {"LOCAL_ORIGIN 0 0 0\nN_RECORDS 1\nNEW_SCALE 3\nN_RECORDS 4\n",
         "N_RECORDS keyword not allowed after LOCAL_ORIGIN line."},
        {"FONT HELVETICA_14\nLOCAL_ORIGIN 0 0 0\n", "Invalid FONT: HELVETICA_14."},
        {"BACKGROUND BOX SOMETIMES\nLOCAL_ORIGIN 0 0 0\n", "Invalid robustness value: SOMETIMES."},
        {"PROJECT UTM\nLOCAL_ORIGIN 0 0 0\n", "PROJECT is not yet supported by Label."},
        {"SURFACE nowhere_at_all\nLOCAL_ORIGIN 0 0 0\n", "Invalid address: nowhere_at_all"},
    };
    for (const auto& k : cases) {
        int result = 0;
        auto l = load<Label>("bad.label", begin + k.text, &result);
        // A failed load still hands back an object; only result tells the failure.
        ASSERT_TRUE(l);
        EXPECT_EQ(result, 1) << k.text;
        EXPECT_NE(err.find(k.message), std::string::npos) << k.text << "\n"
                                                          << err;
    }
}

TEST_F(LabelFiles, SavedLabelsReadBackAsTheSameLabel)
{
    // Sets nearly every header keyword, then one entry that overrides some of them and one that
    // sets nothing but a scale, so the writer has to handle both full and bare entries.
    auto l = load<Label>("round.label", begin + "N_RECORDS 2\nSCALE 0.125 5000\nTEXT \"Harbour mouth\"\nPRIORITY 7\n"
                                                "COLOR 0.2 0.4 0.6\nFONT HELVETICA_18\nLABEL FRAGILE\n"
                                                "BACKGROUND COLOR 0 0 0.3 0.5 OUTLINED_BOX TRANSIENT\nLINE ALWAYS\n"
                                                "INTEREST REGION 1 2 3 4 5 6\nLOCAL_ORIGIN 100 200 -5\n"
                                                "NEW_SCALE 250\nTEXT near\nLABEL OFF\nINTEREST POINT 0.5 0 1\n"
                                                "NEW_SCALE -1\n");
    ASSERT_TRUE(l);
    ASSERT_EQ(l->getSpecs().size(), 2u) << err;
    const std::string saved = save(*l, "saved.label");
    auto again = load<Label>("again.label", saved);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->getSpecs().size(), 2u) << saved << err;
    EXPECT_EQ(again->getMaximumScale(), 5000);
    const Label::LabelSpec &h = l->getHeaderSpec(), &h2 = again->getHeaderSpec();
    // 0.125 has an exact binary form, so comparing for equality holds.
    EXPECT_EQ(h2.scale, 0.125f);
    EXPECT_EQ(h2.text, "Harbour mouth");
    EXPECT_EQ(h2.priority, 7);
    EXPECT_EQ(h2.mask, h.mask) << saved;
    EXPECT_EQ(h2.style, h.style);
    EXPECT_EQ(h2.mode, Label::Fragile);
    EXPECT_EQ(h2.pointB[2], 6);
    for (int i = 0; i < 4; ++i) {
        // Compared with the loaded values and not with literals, since 0.2 or 0.6 has no exact
        // float. The writer must give enough digits for the same float to come back.
        EXPECT_EQ(h2.color[i], h.color[i]) << i;
        EXPECT_EQ(h2.background[i], h.background[i]) << i;
    }
    for (int i = 0; i < 2; ++i) {
        // The stored entries are compared, not the effective ones, so a header text written into
        // the bare second entry would show up as a difference.
        const Label::LabelSpec &s = l->getSpecs()[i], &s2 = again->getSpecs()[i];
        EXPECT_EQ(s2.scale, s.scale);
        EXPECT_EQ(s2.text, s.text);
        EXPECT_EQ(s2.mask, s.mask) << saved;
        EXPECT_EQ(s2.mode, s.mode);
        EXPECT_EQ(s2.pointA[0], s.pointA[0]);
    }
    EXPECT_EQ(again->GetPosition(0), 100);
    // The loop above compares only the x of each point; this line covers y and z as well, and how
    // the numbers are spelled.
    EXPECT_NE(saved.find("INTEREST POINT 0.5 0 1\n"), std::string::npos) << saved;
}
