// The passes an annotation shows in: its robustness chooses the fast pass,
// the refining pass, both or neither, and edit mode draws the ghosts, also
// in the refining pass of an entry that is off. And the settings every
// entry has, read and written alike by captions and labels in the numbers
// of their own keyword tables.
#include "objects/annotations/TextAnnotation.h"
#include "objects/annotations/AnnotationStyle.h"
#include "objects/annotations/Caption.h"
#include "objects/annotations/Label.h"

#include "objects/ObjectTypes.h"
#include "objects/data/tests/DataTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// The recorder keeps the show mode of its one entry as the robustness
// itself: its robustness words are numbered as the robustness values.
const TextAnnotation::EntryWords recorderWords = {
    "Recorder", 0, 3, 7, 8, 9, 10, 11, 12, 6,
    AnnotationStyle::Transient, AnnotationStyle::Fragile, AnnotationStyle::Robust, AnnotationStyle::Off};

class Recorder : public TextAnnotation {
public:
    Recorder() : TextAnnotation(recorderWords) { entry.mask = SetMode; }
    ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
    void determinePrintedSize() override {}
    const Entry* DetermineSpec(const DrawContext&) const override { return chosen ? &entry : nullptr; }
    const Entry& headerEntry() const override { return entry; }
    const Entry* listedEntry(std::size_t) const override { return nullptr; }
    void DrawSpec(const DrawContext&, unsigned passMask, bool) override { drawn += passMask == AnnotationStyle::LowResPass ? "S" : "s"; }
    void DrawEditGhosts(const DrawContext&, unsigned passMask) override
    {
        drawn += passMask == AnnotationStyle::LowResPass ? "G" : "g";
    }
    bool chosen = true;
    Entry entry{4, AnnotationStyle::Robust};
    std::string drawn;
};

} // namespace

TEST(TextAnnotation, RobustnessChoosesThePassesAndEditModeDrawsGhosts)
{
    installObjectTypes();
    const struct {
        int robustness;
        bool edit, chosen;
        const char* drawn;
        int done;
    } cases[] = {
        {AnnotationStyle::Robust, false, true, "Ss", 1},
        {AnnotationStyle::Transient, false, true, "S", 1},
        {AnnotationStyle::Fragile, false, true, "s", 1},
        {AnnotationStyle::Off, false, true, "", 1},
        {AnnotationStyle::Robust, true, true, "Gg", 1},
        {AnnotationStyle::Off, true, true, "g", 1},
        {AnnotationStyle::Transient, true, true, "Gg", 1},
        {AnnotationStyle::Fragile, true, true, "g", 1},
        {AnnotationStyle::Robust, false, false, "", 1},
    };
    for (const auto& k : cases) {
        Recorder r;
        r.entry.mode = k.robustness;
        r.chosen = k.chosen;
        r.setEditable(k.edit ? 1 : 0);
        r.DrawLowRes(1, DrawContext());
        EXPECT_EQ(r.DrawHighRes(2, DrawContext()), k.done);
        // A finished refinement draws nothing more until the next fast pass.
        EXPECT_EQ(r.DrawHighRes(2, DrawContext()), 1);
        EXPECT_EQ(r.drawn, k.drawn) << k.robustness << (k.edit ? " in edit mode" : "");
    }
    // The refining pass of the eye that is not the dominant one leaves the
    // refinement open.
    Recorder r;
    r.DrawLowRes(1, DrawContext());
    EXPECT_EQ(r.DrawHighRes(1, DrawContext()), 0);
    EXPECT_EQ(r.DrawHighRes(0, DrawContext()), 1);
    EXPECT_EQ(r.drawn, "Sss");
}

namespace {

// What sets captions and labels apart in a file, for reading the shared
// settings through both.
struct TypeFile {
    const char* begin; // the first line
    const char* entry; // the line that starts an entry
    const char* mode;  // the show-mode word
    const char* name;  // the type as the messages name it
    const char* extension;
};
const TypeFile captionFile = {"BEGIN CAPTION 1.0\n", "NEW 0 1\n", "CAPTION", "Caption", ".cap"};
const TypeFile labelFile = {"BEGIN LABEL 1.0\n", "NEW_SCALE 1\n", "LABEL", "Label", ".label"};

enum class Mode { Robust,
                  Fragile,
                  Off };

template <class T>
int modeNumber(Mode mode)
{
    return mode == Mode::Fragile ? T::Fragile : mode == Mode::Off ? T::Off
                                                                  : T::Robust;
}

class SharedSettings : public DataFiles {
protected:
    // Each shared line read in the header and in an entry of the type, and
    // again from the file the type saves.
    template <class T>
    void readAlike(const TypeFile& f)
    {
        const struct {
            const char* line;
            unsigned mask;
            const char* text;
            int font; // -1: the type's own default
            unsigned char color[4], background[4];
            unsigned style;
            Mode mode;
        } cases[] = {
            {"TEXT \"two words\"", 0x1, "two words", -1, {255, 255, 255, 255}, {0, 0, 0, 0}, 0xee00, Mode::Robust},
            {"FONT TIMES_ROMAN_24", 0x2, "", 3, {255, 255, 255, 255}, {0, 0, 0, 0}, 0xee00, Mode::Robust},
            {"COLOR 1 0 0.5", 0x4, "", -1, {255, 0, 127, 255}, {0, 0, 0, 0}, 0xee00, Mode::Robust},
            {"MODE FRAGILE", 0x10000, "", -1, {255, 255, 255, 255}, {0, 0, 0, 0}, 0xee00, Mode::Fragile},
            {"MODE OFF", 0x10000, "", -1, {255, 255, 255, 255}, {0, 0, 0, 0}, 0xee00, Mode::Off},
            {"MODE", 0x10000, "", -1, {255, 255, 255, 255}, {0, 0, 0, 0}, 0xee00, Mode::Robust},
            {"LINE ALWAYS TRANSIENT", 0xf000, "", -1, {255, 255, 255, 255}, {0, 0, 0, 0}, 0x5e00, Mode::Robust},
            {"BACKGROUND COLOR 0 0 1 1 OUTLINED_BOX FRAGILE", 0xf08, "", -1, {255, 255, 255, 255}, {0, 0, 255, 255}, 0xeb00, Mode::Robust},
        };
        const std::string type = f.name;
        const std::string file = std::string("shared") + f.extension;
        for (const auto& k : cases) {
            std::string line = k.line;
            if (line.compare(0, 4, "MODE") == 0) line.replace(0, 4, f.mode);
            const std::string inHeader = std::string(f.begin) + line + "\nLOCAL_ORIGIN 0 0 0\n";
            const std::string inEntry = std::string(f.begin) + "N_RECORDS 1\nLOCAL_ORIGIN 0 0 0\n" + f.entry + line + "\n";
            for (const bool header : {true, false}) {
                auto first = load<T>(file, header ? inHeader : inEntry);
                ASSERT_TRUE(first);
                const std::string saved = save(*first, "saved-" + file);
                auto again = load<T>("again-" + file, saved);
                ASSERT_TRUE(again);
                for (const T* read : {first.get(), again.get()}) {
                    std::string where = type + " " + (header ? "header: " : "entry: ") + line;
                    if (read == again.get()) where += "\nsaved as\n" + saved;
                    ASSERT_EQ(read->getSpecs().size(), header ? 0u : 1u) << where << err;
                    const TextAnnotation::Entry& e = header ? read->getHeaderSpec() : read->getSpecs()[0];
                    const std::decay_t<decltype(read->getHeaderSpec())> unset;
                    EXPECT_EQ(e.mask, k.mask) << where;
                    EXPECT_EQ(e.text, k.text) << where;
                    EXPECT_EQ(e.font, k.font < 0 ? unset.font : k.font) << where;
                    for (int i = 0; i < 4; ++i) {
                        EXPECT_EQ(e.color[i], k.color[i]) << where << " colour byte " << i;
                        EXPECT_EQ(e.background[i], k.background[i]) << where << " background byte " << i;
                    }
                    EXPECT_EQ(e.style, k.style) << where;
                    EXPECT_EQ(e.mode, modeNumber<T>(k.mode)) << where;
                }
            }
        }
    }

    // The words the type does not take yet fail the load in the header and
    // are passed over in an entry, as are the words every object reads.
    template <class T>
    void passOverHeaderWordsInEntries(const TypeFile& f)
    {
        const std::string type = f.name;
        const std::string file = std::string("words") + f.extension;
        const struct {
            const char *line, *word;
        } words[] = {{"PROJECT UTM", "PROJECT"}, {"REVERSED_XY", "REVERSED_XY"}};
        for (const auto& k : words) {
            int result = 0;
            auto header = load<T>(file, std::string(f.begin) + k.line + "\nLOCAL_ORIGIN 0 0 0\n", &result);
            ASSERT_TRUE(header);
            EXPECT_EQ(result, 1) << type << " " << k.line;
            EXPECT_NE(err.find(std::string(k.word) + " is not yet supported by " + type + "."), std::string::npos) << err;
        }
        int result = 1;
        const std::string inEntry = std::string(f.begin) + "N_RECORDS 1\nLOCAL_ORIGIN 0 0 0\n" + f.entry + "PROJECT UTM\nREVERSED_XY\nDEGRADATION OFF\nTEXT kept\n";
        auto entry = load<T>(file, inEntry, &result);
        ASSERT_TRUE(entry);
        EXPECT_EQ(result, 0) << type << err;
        ASSERT_EQ(entry->getSpecs().size(), 1u) << type;
        EXPECT_EQ(entry->getSpecs()[0].mask, 0x1u) << type;
        EXPECT_EQ(entry->getSpecs()[0].text, "kept") << type;
    }
};

} // namespace

TEST_F(SharedSettings, CaptionsAndLabelsReadAndWriteThemAlike)
{
    readAlike<Caption>(captionFile);
    readAlike<Label>(labelFile);
}

TEST_F(SharedSettings, HeaderWordsFailInTheHeaderAndArePassedOverInEntries)
{
    passOverHeaderWordsInEntries<Caption>(captionFile);
    passOverHeaderWordsInEntries<Label>(labelFile);
}
