// A time-varying collection made as a tide becomes the scene's tide.
#include "testsupport/SceneTestSupport.h"

#include "objects/terrain/TimeVaryingObject.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

namespace {

// Follows the scene's tide pointer as collections are made tides, replace one another and are
// destroyed.
class SceneTide : public SceneFixture {};

TEST_F(SceneTide, ATideRegistersItselfAndIsForgottenWhenItGoes)
{
    TimeVaryingObject plain;
    EXPECT_EQ(scene->GetTide(), nullptr);
    {
        TimeVaryingObject tide, second;
        tide.initializeAs("Tide");
        EXPECT_EQ(scene->GetTide(), &tide);
        // Created after the first tide registered, so the exact match below covers the second
        // one's warning alone.
        ReportCatcher caught;
        second.initializeAs("Tide");
        EXPECT_EQ(caught.errors,
                  "Uh-oh! Tides are already present, but the new ones will replace them...\n");
        EXPECT_EQ(scene->GetTide(), &second);
    }
    // Locals go in reverse order, so the registered second is destroyed first, and the scene must
    // not be left with either address.
    EXPECT_EQ(scene->GetTide(), nullptr) << "a destroyed tide is forgotten";
}

} // namespace
