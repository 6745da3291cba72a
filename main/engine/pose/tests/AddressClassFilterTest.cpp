/*
 * Checks that a class filter in an address search matches a pose by its owner's class, and by its
 * own class when it has no owner. One pose of each kind hangs under the same parent address.
 */
#include "testsupport/PoseTestSupport.h"

#include "utilities/Addressable.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressClassFilter, APoseAnswersToItsOwnersClass)
{
    Addressable anchor;
    auto* top = new DottedAddress(&anchor, "Filtered");
    getRootAddress()->addChild(top);
    {
        RecordingUser owner;
        TwoClassPose owned(&owner, "owned");
        TwoClassPose loose(nullptr, "loose");
        top->addChild(owned.getAddress());
        top->addChild(loose.getAddress());

        std::vector<DottedAddress*> found;
        getRootAddress()->find(".Filtered.{RecordingUser}", true, &found);
        EXPECT_EQ(std::vector<DottedAddress*>{owned.getAddress()}, found);
        found.clear();
        getRootAddress()->find(".Filtered.{TwoClassPose}", true, &found);
        EXPECT_EQ(std::vector<DottedAddress*>{loose.getAddress()}, found)
            << "a pose without an owner answers to its own class";
    }
    // Deleted after the inner block, so both poses are gone before their parent address.
    delete top;
}

} // namespace
