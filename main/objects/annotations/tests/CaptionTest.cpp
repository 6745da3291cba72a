// Captions: the entry shown at a scene time, what an entry takes from the
// header, the measuring of its text, the messages for bad lines, and a
// writer whose files read back as the same caption.
#include "objects/annotations/Caption.h"
#include "objects/annotations/AnnotationStyle.h"

#include "objects/data/tests/DataTestSupport.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

namespace {

// The bitmap fonts measure text only once the font library is set up, and
// that needs the display.
bool fontsReady()
{
    // The initializer of a static local runs once, so every test that asks shares one answer and
    // glutInit is called a single time; freeglut ends the process when it is initialized twice.
    static const bool ready = [] {
        // glutInit itself ends the process when it cannot open the display, so a trial connection
        // is made first and its failure comes back as false, which a test can report.
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        XCloseDisplay(display);
        int argc = 1;
        char name[] = "captions";
        // glutInit takes an argument vector it may edit, hence the writable name array and the
        // closing null, with argc counting the name alone.
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        return true;
    }();
    return ready;
}

const std::string begin = "BEGIN CAPTION 1.0\n";

// Gives the text a viewer would read at time t, or "none" when nothing shows. It goes through
// effective() because an entry without a text of its own takes the header's, and the raw entry
// would not show that.
std::string textOf(const Caption& c, double t)
{
    const Caption::CaptionSpec* s = c.specAt(t);
    if (!s) return "none";
    return *c.effective(*s).text;
}

class CaptionFiles : public DataFiles {};

} // namespace

TEST_F(CaptionFiles, TheFirstSpecWhoseIntervalHoldsTheTimeShows)
{
    // The intervals are 100 to 110, 120 to 130 and 125 to 140. B and C overlap on purpose between
    // 125 and 130, and the time from 110 to 120 belongs to no entry.
    auto c = load<Caption>("times.cap", begin + "N_RECORDS 3\nTEXT HEAD\nLOCAL_ORIGIN 0 0 0\n"
                                                "NEW 100\nTEXT A\n"
                                                "NEW 120 130 B\n"
                                                "NEW 125 140 C\n");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->getSpecs().size(), 3u) << err;
    EXPECT_EQ(c->getSpecs()[0].endTime, 110) << "NEW with one time lasts ten seconds";
    // The caption spans its entries, here 100 to 140. Within that span a gap shows the header;
    // outside it nothing shows.
    EXPECT_EQ(c->getStartTime(), 100);
    EXPECT_EQ(c->getEndTime(), 140);
    // Both ends of an interval belong to it: 110 still shows A and 130 still shows B. At 125 both
    // B and C hold the time and B wins, being earlier in the file; at 135 only C is left.
    const struct {
        double t;
        const char* shown;
    } cases[] = {{99.9, "none"}, {100, "A"}, {110, "A"}, {110.5, "HEAD"}, {125, "B"}, {130, "B"}, {135, "C"}, {140, "C"}, {140.5, "none"}, {0, "none"}};
    for (const auto& k : cases) EXPECT_EQ(textOf(*c, k.t), k.shown) << "at " << k.t;

    // Without time-stamped entries the header shows at time 0 alone.
    auto still = load<Caption>("still.cap", begin + "TEXT HEAD\nLOCAL_ORIGIN 0 0 0\n");
    ASSERT_TRUE(still);
    EXPECT_EQ(textOf(*still, 0), "HEAD");
    EXPECT_EQ(textOf(*still, 1), "none");
    EXPECT_EQ(textOf(*still, -1), "none");
}

// Texts of older files in ISO 8859-1 (Latin-1) are kept as Tcl keeps text,
// as are those written in UTF-8; both are measured in the letters the
// font shows for them.
TEST_F(CaptionFiles, LatinOneAndUtfEightTextsAreKeptAndMeasuredAlike)
{
    // This has to stop the test, not just fail it: freeglut ends the whole process when a font is
    // measured before glutInit.
    ASSERT_TRUE(fontsReady()) << "no display for the fonts";
    for (const char* text : {"Caf\xe9", "Caf\xc3\xa9"}) {
        // The entry's text is Latin-1 in both rounds, so the second file mixes the two encodings
        // and each text has to be recognised by itself. The escape \xd8 ends before the s, which
        // is no hexadecimal digit.
        auto c = load<Caption>("accents.cap", begin + "N_RECORDS 1\nTEXT " + text + "\nLOCAL_ORIGIN 0 0 0\nNEW 0 10 \xd8st\n");
        ASSERT_TRUE(c);
        ASSERT_EQ(c->getSpecs().size(), 1u) << err;
        EXPECT_EQ(textOf(*c, 20), "none");
        EXPECT_EQ(c->getHeaderSpec().text, "Caf\xc3\xa9") << text;
        EXPECT_EQ(textOf(*c, 5), "\xc3\x98st");
        const Caption::Effective own = c->effective(c->getSpecs()[0]);
        // A bitmap font draws one glyph per byte, so the expected width is taken from the three
        // Latin-1 bytes. Measuring the four bytes of the kept UTF-8 text would count two glyphs
        // for the one accented letter. The printed width is twice the font's length.
        EXPECT_EQ(own.printedWidth, 2 * glutBitmapLength(GLUT_BITMAP_HELVETICA_18, (const unsigned char*)"\xd8st")) << text;
    }
}

TEST_F(CaptionFiles, SpecsTakeWhatTheyDoNotSetFromTheHeader)
{
    ASSERT_TRUE(fontsReady()) << "no display for the fonts";
    // The first entry sets only its font, the second everything but font and colour. The quoted
    // header text runs over a line break, which makes it a text of two lines.
    auto c = load<Caption>("inherit.cap", begin + "N_RECORDS 2\nTEXT \"two\nlines\"\nCOLOR 1 0 0\n"
                                                  "LOCATION -0.5 0.25\nCAPTION FRAGILE\nLOCAL_ORIGIN 0 0 0\n"
                                                  "NEW 0 10\nFONT TIMES_ROMAN_24\n"
                                                  "NEW 20 30 own\nLOCATION 0.1 0.2\nCAPTION OFF\n"
                                                  "NEW 40 50 third\nTEXT never\n");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->getSpecs().size(), 2u) << "a third NEW beyond N_RECORDS is not read";

    const Caption::Effective fontOnly = c->effective(c->getSpecs()[0]);
    EXPECT_EQ(*fontOnly.text, "two\nlines");
    // Fonts are numbered from 0 in the order the message for an invalid FONT lists them, so
    // TIMES_ROMAN_24 is 3 and HELVETICA_18 is 6.
    EXPECT_EQ(fontOnly.font, 3);
    EXPECT_EQ(fontOnly.lineCount, 2);
    EXPECT_EQ(fontOnly.lineHeight, 29);
    const int widest = std::max(glutBitmapLength(GLUT_BITMAP_TIMES_ROMAN_24, (const unsigned char*)"two"),
                                glutBitmapLength(GLUT_BITMAP_TIMES_ROMAN_24, (const unsigned char*)"lines"));
    EXPECT_EQ(fontOnly.printedWidth, 2 * widest) << "measured in the entry's own font";
    // Two lines of 29 give 58, and 0.8 of a line more adds 23.2; the sum of 81.2 is cut to 81.
    EXPECT_EQ(fontOnly.printedHeight, static_cast<int>(2 * 29 + 0.8f * 29));
    EXPECT_EQ(fontOnly.color[0], 255);
    EXPECT_EQ(fontOnly.color[1], 0);
    EXPECT_FLOAT_EQ(fontOnly.x, -0.5f);
    EXPECT_EQ(fontOnly.mode, Caption::Fragile);

    const Caption::Effective own = c->effective(c->getSpecs()[1]);
    EXPECT_EQ(*own.text, "own");
    // The header has no FONT line, so 6 is also what a header starts with.
    EXPECT_EQ(own.font, 6) << "the header's font";
    EXPECT_EQ(own.printedWidth, 2 * glutBitmapLength(GLUT_BITMAP_HELVETICA_18, (const unsigned char*)"own"));
    EXPECT_FLOAT_EQ(own.x, 0.1f);
    EXPECT_FLOAT_EQ(own.y, 0.2f);
    EXPECT_EQ(own.mode, Caption::Off);
}

TEST_F(CaptionFiles, BackgroundAndLineWordsSetTheirGroupsAndMask)
{
    // Going by these cases, style holds two bits for each choice: 0x300 the background's kind,
    // 0xc00 its robustness, 0x3000 and 0xc000 the same for the line. SHADOW TRANSIENT is 0x100 and
    // 0x400, giving 0xe500. BOX leaves the same 0xee00 as DEFAULT, so only the mask tells a chosen
    // box from an unset one. Bit 0x8 of the mask marks a colour, and an alpha of 0.5 is 127.5 cut
    // to 127.
    const struct {
        const char* line;
        unsigned style, mask;
        unsigned char alpha;
    } cases[] = {
        {"BACKGROUND COLOR 0 0 0 0.5 BOX", 0xee00, 0x308, 127},
        // The colour takes four fields whatever they hold: BOX is alpha 0.
        {"BACKGROUND COLOR 1 0 0 BOX", 0xee00, 0x8, 0},
        {"BACKGROUND SHADOW TRANSIENT", 0xe500, 0xf00, 0},
        {"BACKGROUND OFF OFF", 0xe000, 0xf00, 0},
        {"BACKGROUND DEFAULT DEFAULT", 0xee00, 0, 0},
        {"LINE ALWAYS FRAGILE", 0x9e00, 0xf000, 0},
        {"LINE OFF OFF", 0x3e00, 0xf000, 0},
        {"LINE DEFAULT", 0xee00, 0, 0},
    };
    for (const auto& k : cases) {
        // The tested line stands after NEW, so it sets the entry and not the header.
        auto c = load<Caption>("bg.cap", begin + "LOCAL_ORIGIN 0 0 0\nN_RECORDS 1\nNEW 0 1 x\n" + k.line + "\n");
        ASSERT_TRUE(c);
        ASSERT_EQ(c->getSpecs().size(), 1u) << k.line << err;
        const Caption::CaptionSpec& s = c->getSpecs()[0];
        EXPECT_EQ(s.style, k.style) << k.line;
        // The x on the NEW line sets the text in every case, so that bit is taken out before
        // comparing.
        EXPECT_EQ(s.mask & ~Caption::SetText, k.mask) << k.line;
        EXPECT_EQ(s.background[3], k.alpha) << k.line;
        // What the mask holds is written back with the same words.
        const std::string saved = save(*c, "bg-saved.cap");
        auto again = load<Caption>("bg-again.cap", saved);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->getSpecs().size(), 1u) << saved;
        // Style bits outside the mask were not chosen by the entry, so only those under it have to
        // survive the round trip.
        EXPECT_EQ(again->getSpecs()[0].style & again->getSpecs()[0].mask, s.style & s.mask) << saved;
        EXPECT_EQ(again->getSpecs()[0].mask, s.mask) << saved;
    }
}

TEST_F(CaptionFiles, BadLinesFailTheLoadWithTheirMessage)
{
    // Each text breaks one rule, in the header or inside an entry. N_RECORDS is accepted between
    // LOCAL_ORIGIN and the first NEW, as the second case has it, and refused once an entry has
    // begun.
    const struct {
        std::string text, message;
    } cases[] = {
        {"FONT COURIER\nLOCAL_ORIGIN 0 0 0\n",
         "Invalid FONT: COURIER.\nShould be one of STANDARD_9_BY_15, STANDARD_8_BY_13, TIMES_ROMAN_10,\n"
         "TIMES_ROMAN_24, HELVETICA_10, HELVETICA_12, or HELVETICA_18"},
        {"LOCAL_ORIGIN 0 0 0\nN_RECORDS 1\nNEW 0\nFONT TEXT\n", "Invalid FONT: TEXT."},
        {"LINE AUTO SOMETIMES\nLOCAL_ORIGIN 0 0 0\n",
         "Invalid robustness value: SOMETIMES.  Should be\none of TRANSIENT, FRAGILE, ROBUST, DEFAULT, or OFF."},
        {"LINE BOX\nLOCAL_ORIGIN 0 0 0\n", "Invalid LINE specification.  Should be\none of ALWAYS, AUTO, DEFAULT, or OFF."},
        {"BACKGROUND ALWAYS\nLOCAL_ORIGIN 0 0 0\n",
         "Invalid BACKGROUND specification.  Should be\none of SHADOW, BOX, OUTLINED_BOX, DEFAULT, or OFF."},
        {"LOCAL_ORIGIN 0 0 0\nN_RECORDS 1\nNEW 0\nN_RECORDS 2\n", "N_RECORDS keyword not allowed after LOCAL_ORIGIN line."},
        {"PROJECT UTM\nLOCAL_ORIGIN 0 0 0\n", "PROJECT is not yet supported by Caption."},
        {"REVERSED_XY\nLOCAL_ORIGIN 0 0 0\n", "REVERSED_XY is not yet supported by Caption."},
        {"12 13\nLOCAL_ORIGIN 0 0 0\n", "12 is not yet supported by Caption."},
        {"N_RECORDS -4\nLOCAL_ORIGIN 0 0 0\n", "N_RECORDS -4 is negative."},
    };
    for (const auto& k : cases) {
        int result = 0;
        auto c = load<Caption>("bad.cap", begin + k.text, &result);
        // A failed load still hands back the object; the failure is told by result, which starts
        // at 0 so that the 1 must come from the load.
        ASSERT_TRUE(c);
        EXPECT_EQ(result, 1) << k.text;
        EXPECT_NE(err.find(k.message), std::string::npos) << k.text << "\n"
                                                          << err;
    }
    // Inside an entry the header-only words are ignored, and an unknown first
    // word ends the body without failing the load.
    int result = 1;
    // Here result starts at 1, so the 0 must come from the load. PROJECT and the number would fail
    // it in the header, but here they stand inside the first entry.
    auto c = load<Caption>("lenient.cap",
                           begin + "LOCAL_ORIGIN 0 0 0\nN_RECORDS 3\nNEW 0 1 a\nPROJECT x\nDEGRADATION OFF\n12 3\n"
                                   "NEW 2 3 b\nWHATEVER\nNEW 4 5 c\n",
                           &result);
    EXPECT_EQ(result, 0) << err;
    // WHATEVER ends the reading after b, so c is left out although N_RECORDS allows three.
    EXPECT_EQ(c->getSpecs().size(), 2u);
    EXPECT_NE(err.find("Invalid keyword WHATEVER"), std::string::npos) << err;
}

TEST_F(CaptionFiles, SavedCaptionsReadBackAsTheSameCaption)
{
    // The second entry is earlier in time than the first and has no text of its own, so a writer
    // that sorted the entries or wrote out inherited values would be caught below.
    auto c = load<Caption>("round.cap", begin + "N_RECORDS 2\nTEXT \"first\nsecond\"\nCOLOR 0.998 0.5 0.002 0.75\n"
                                                "FONT STANDARD_8_BY_13\nBACKGROUND COLOR 0 0 0 0.5 OUTLINED_BOX ROBUST\n"
                                                "LOCATION -0.9 0.8\nCAPTION TRANSIENT\nLOCAL_ORIGIN 1 2 3\n"
                                                "NEW 1281398400.5 1281398460.25 \"late\"\nLINE ALWAYS\n"
                                                "NEW 7 8\nCAPTION OFF\n");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->getSpecs().size(), 2u) << err;
    const std::string saved = save(*c, "saved.cap");
    auto again = load<Caption>("again.cap", saved);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->getSpecs().size(), 2u) << saved << err;
    const Caption::CaptionSpec &h = c->getHeaderSpec(), &h2 = again->getHeaderSpec();
    EXPECT_EQ(h2.text, "first\nsecond");
    EXPECT_EQ(h2.mask, h.mask);
    EXPECT_EQ(h2.font, h.font);
    EXPECT_EQ(h2.mode, Caption::Transient);
    EXPECT_FLOAT_EQ(h2.x, -0.9f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(h2.color[i], h.color[i]) << "colour byte " << i << " in\n"
                                           << saved;
        // Bytes are compared because fractions are cut, not rounded: the alpha of 127 is 0.49804
        // of 255, and written as 0.498 it would read back as 126.
        EXPECT_EQ(h2.background[i], h.background[i]) << "background byte " << i;
    }
    EXPECT_EQ(h2.style, h.style);
    for (int i = 0; i < 2; ++i) {
        const Caption::CaptionSpec &s = c->getSpecs()[i], &s2 = again->getSpecs()[i];
        // These times need up to twelve digits; a stream's usual six, or a float, would move them
        // by many seconds.
        EXPECT_EQ(s2.startTime, s.startTime) << saved;
        EXPECT_EQ(s2.endTime, s.endTime) << saved;
        EXPECT_EQ(s2.text, s.text);
        // An equal mask shows that the file sets just what the entry set, with nothing taken from
        // the header written as the entry's own.
        EXPECT_EQ(s2.mask, s.mask);
        EXPECT_EQ(s2.mode, s.mode);
        EXPECT_EQ(s2.style & s2.mask, s.style & s.mask);
    }
    EXPECT_NE(saved.find("CAPTION OFF\n"), std::string::npos) << saved;
    // The third number of LOCAL_ORIGIN, to show that the origin is saved too.
    EXPECT_EQ(again->GetPosition(2), 3);

    // A text with a double quote cannot be written as a field: the save
    // fails rather than writing a file that reads back otherwise.
    auto quoted = load<Caption>("quote.cap", begin + "TEXT 'say\"'\nLOCAL_ORIGIN 0 0 0\n");
    // Single quotes let a field hold a double quote, so this text loads without trouble and only
    // the save has to refuse it.
    ASSERT_TRUE(quoted);
    int result = 0;
    save(*quoted, "quote-saved.cap", &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(err.find("cannot be saved"), std::string::npos) << err;
}
