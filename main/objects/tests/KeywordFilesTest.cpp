// The keyword files of the object types: what a type saves, it loads back.
#include "engine/model/Object.h"
#include "engine/pose/PosableStateBase.h"

#include "objects/ObjectTypes.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

class KeywordFiles : public ::testing::Test {
protected:
    void SetUp() override { installObjectTypes(); }
    boost::filesystem::path write(const std::string& name, const std::string& text) { return folder.write(name, text); }
    static std::string read(const boost::filesystem::path& p)
    {
        std::ifstream in(p.string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    kyrx::test::TempFolder folder{"keyword-files"};
    const boost::filesystem::path& dir = folder.path();
};

// The types without a keyword name of their own read their files from the
// first line on, without a BEGIN line.
TEST_F(KeywordFiles, TypesWithoutAKeywordNameWriteNoBeginLine)
{
    for (const char* name : {"Current", "CurrentLayer", "FishSchool", "Floater", "Flow"}) {
        std::unique_ptr<Object> object(Object::createFromClassname(name));
        ASSERT_NE(object, nullptr) << name;
        ReportCatcher quiet;
        object->SetFilename(write(std::string(name) + ".in", "LOCAL_ORIGIN 1 2 3\n"));
        ASSERT_EQ(object->Load(), 0) << name << quiet.errors;
        const boost::filesystem::path out = dir / (std::string(name) + ".out");
        ASSERT_EQ(object->SaveAs(out), 0) << name;
        const std::string text = read(out);
        EXPECT_NE(text.compare(0, 5, "BEGIN"), 0) << name << ":\n" << text;
        EXPECT_NE(text.find("LOCAL_ORIGIN 1.000000 2.000000 3.000000\n"), std::string::npos) << name << ":\n" << text;
        std::unique_ptr<Object> again(Object::createFromClassname(name));
        again->SetFilename(out);
        ASSERT_EQ(again->Load(), 0) << name << quiet.errors;
        EXPECT_EQ(again->getPosable()->getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(1, 2, 3)) << name;
    }
}

// Files that earlier builds saved for those types began with a BEGIN line
// without a name: it is passed over, and the keywords after it are read.
TEST_F(KeywordFiles, TypesWithoutAKeywordNameReadTheirEarlierFiles)
{
    for (const char* name : {"Current", "CurrentLayer", "FishSchool", "Floater", "Flow"}) {
        std::unique_ptr<Object> object(Object::createFromClassname(name));
        ASSERT_NE(object, nullptr) << name;
        ReportCatcher quiet;
        object->SetFilename(write(std::string(name) + ".old", "BEGIN  1.0\nLOCAL_ORIGIN 4 5 6\n"));
        ASSERT_EQ(object->Load(), 0) << name << quiet.errors;
        EXPECT_EQ(object->getPosable()->getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(4, 5, 6)) << name;
    }
    // Any other BEGIN line is still a keyword line of the file, and refused.
    std::unique_ptr<Object> flow(Object::createFromClassname("Flow"));
    ReportCatcher caught;
    flow->SetFilename(write("named.old", "BEGIN FLOW 1.0\nLOCAL_ORIGIN 4 5 6\n"));
    EXPECT_NE(flow->Load(), 0);
    EXPECT_NE(caught.errors.find("BEGIN"), std::string::npos) << caught.errors;
}

} // namespace
