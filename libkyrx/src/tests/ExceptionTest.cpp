/*
 * Checks that an exception's message belongs to each copy, and that ExtractionException can be
 * caught as itself or through either base with its message intact.
 */
#include "kyrx/Exception.h"
#include "kyrx/ExtractionException.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Exception, MessageSurvivesTheOriginal)
{
    auto original = std::make_unique<kyrx::Exception>("Empty box doesn't have a size");
    kyrx::Exception copy(*original);
    EXPECT_STREQ(original->what(), "Empty box doesn't have a size");
    // Destroys the original first: a copy that merely pointed into its text would dangle here.
    original.reset();
    EXPECT_STREQ(copy.what(), "Empty box doesn't have a size");
}

TEST(Exception, ExtractionCaughtThroughItsBases)
{
    try {
        throw kyrx::ExtractionException(2, "Incomplete vector extraction");
    } catch (const kyrx::Exception& e) {
        EXPECT_STREQ(e.what(), "Incomplete vector extraction");
    }
    try {
        throw kyrx::ExtractionException(2, "Incomplete vector extraction");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Incomplete vector extraction");
    }
    try {
        throw kyrx::ExtractionException(2, "Incomplete vector extraction");
    } catch (const kyrx::ExtractionException& e) {
        // The copy must carry the count as well as the message.
        kyrx::ExtractionException copy(e);
        EXPECT_EQ(e.getCount(), 2);
        EXPECT_EQ(copy.getCount(), 2);
    }
}
