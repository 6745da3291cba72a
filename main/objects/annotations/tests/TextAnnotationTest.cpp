// The passes an annotation shows in: its robustness chooses the fast pass,
// the refining pass, both or neither, and edit mode draws the ghosts, also
// in the refining pass of an entry that is off.
#include "objects/annotations/TextAnnotation.h"
#include "objects/annotations/AnnotationStyle.h"

#include "objects/ObjectTypes.h"

#include <gtest/gtest.h>

#include <string>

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
    const Entry* DetermineSpec(Window3D*) const override { return chosen ? &entry : nullptr; }
    const Entry& headerEntry() const override { return entry; }
    const Entry* listedEntry(std::size_t) const override { return nullptr; }
    void DrawSpec(Window3D*, unsigned passMask, bool) override { drawn += passMask == AnnotationStyle::LowResPass ? "S" : "s"; }
    void DrawEditGhosts(Window3D*, unsigned passMask) override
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
        r.DrawLowRes(1, nullptr);
        EXPECT_EQ(r.DrawHighRes(2, nullptr), k.done);
        // A finished refinement draws nothing more until the next fast pass.
        EXPECT_EQ(r.DrawHighRes(2, nullptr), 1);
        EXPECT_EQ(r.drawn, k.drawn) << k.robustness << (k.edit ? " in edit mode" : "");
    }
    // The refining pass of the eye that is not the dominant one leaves the
    // refinement open.
    Recorder r;
    r.DrawLowRes(1, nullptr);
    EXPECT_EQ(r.DrawHighRes(1, nullptr), 0);
    EXPECT_EQ(r.DrawHighRes(0, nullptr), 1);
    EXPECT_EQ(r.drawn, "Sss");
}
