/*
 * Raises errors, warnings and debug traces through GDAL's own functions once the library's
 * reporting is installed, and compares the whole captured text with the expected wording.
 */
#include "kyrx/ogr/GdalMessages.h"

#include "kyrx/testsupport/ReportLog.h"

#include <cpl_conv.h>
#include <cpl_error.h>

#include <gtest/gtest.h>

#include <string>

namespace {

/// Sets a GDAL configuration option while it lives.
class Option {
public:
    // Keeps the pointer and not a copy, so the key must outlive the object, as a string literal
    // does.
    Option(char const* key, char const* value) : key(key) { CPLSetConfigOption(key, value); }
    // Null unsets the option; a value set earlier is not brought back.
    ~Option() { CPLSetConfigOption(key, nullptr); }

private:
    char const* key;
};

} // namespace

TEST(GdalMessages, ErrorsAndWarningsAreTheLibrarysInGdalsWords)
{
    kyrx::ogr::ReportGdalMessages();
    kyrx::ogr::ReportGdalMessages(); // a second call changes nothing
    struct Case {
        CPLErr kind;
        CPLErrorNum number;
        char const* text;
        char const* reported;
    } const cases[] = {
        {CE_Warning, CPLE_AppDefined, "a soft fault 7", "Warning 1: a soft fault 7\n"},
        {CE_Failure, CPLE_OpenFailed, "cannot open x.000", "ERROR 4: cannot open x.000\n"},
        {CE_Failure, CPLE_NotSupported, "", "ERROR 6: \n"},
    };
    for (Case const& c : cases) {
        kyrx::test::ReportLog log;
        CPLError(c.kind, c.number, "%s", c.text);
        EXPECT_EQ(log.errors(), c.reported) << c.text;
        EXPECT_EQ(log.output(), "");
    }
}

TEST(GdalMessages, TheSeparatorAndTheTracesFollowGdalsSettings)
{
    kyrx::ogr::ReportGdalMessages();
    kyrx::test::ReportLog log;
    {
        // Set after the reporting was installed, so the separator must be looked up when a message
        // is raised.
        Option separator("CPL_ERROR_SEPARATOR", ";");
        CPLError(CE_Failure, CPLE_AppDefined, "parted");
    }
    CPLDebug("KYRX", "not traced");
    {
        Option debug("CPL_DEBUG", "ON");
        CPLDebug("KYRX", "traced %d", 3);
    }
    EXPECT_EQ(log.errors(), "ERROR 1; parted\nKYRX: traced 3\n");
}
