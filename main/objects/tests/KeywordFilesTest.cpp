// The keyword files of the object types: what a type saves, it loads back.
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"

#include "objects/ObjectTypes.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The first fields of the lines of a keyword file that begin with a word.
std::set<std::string> keywordsOf(const std::string& text)
{
    std::set<std::string> words;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first;
        if (fields >> first && std::isupper(static_cast<unsigned char>(first[0]))) words.insert(first);
    }
    return words;
}

// A keyword type saves every keyword its file gave it, so that what it saves
// loads back as the same object and saves again byte for byte. The header,
// the keywords that are read but change nothing (SHADOW, SPEED), and those
// that are taken in while reading (REVERSED_XY swaps the coordinates that
// are then written) are not written back.
TEST_F(KeywordFiles, EveryKeywordATypeKeepsIsWrittenBackAndReadsBackTheSame)
{
    const std::set<std::string> notKept = {"BEGIN", "PROJECT", "SPATIAL_REFERENCE", "REVERSED_XY", "SHADOW", "SPEED"};
    struct Case {
        const char* type;
        const char* extension;
        std::string text;
        std::vector<std::string> lines;  // written as they are
    } cases[] = {
        {"BasicVessel", "bvessel",
         "BEGIN BASICVESSEL 1.0\nBOW_SIZE 4 10 2.5\nHULL_SIZE 30 80 12\nSTERN_SIZE 6 22 14\n"
         "BRIDGE_SIZE 18 35 16.25\nSHADOW any thing\nDEGRADATION OFF\nLOCAL_ORIGIN 100 200 0\n",
         {"BOW_SIZE 4 10 2.5", "HULL_SIZE 30 80 12", "STERN_SIZE 6 22 14", "BRIDGE_SIZE 18 35 16.25",
          "DEGRADATION OFF", "LOCAL_ORIGIN 100.000000 200.000000 0.000000"}},
        // A hull line with one number: the missing sizes are 0, and stay so.
        {"BasicVessel", "bvessel", "BEGIN BASICVESSEL 1.0\nHULL_SIZE 30\nLOCAL_ORIGIN 0 0 0\n",
         {"HULL_SIZE 30 0 0", "BOW_SIZE 2 30 3"}},
        {"Vessel", "vessel",
         "BEGIN VESSEL 1.0\nANCHOR_OFFSET 1 2.75\nHULL_SIZE 20 60 10\nBRIDGE_SIZE 0.1 0.2 0.3\n"
         "LOCAL_ORIGIN 1 2 3\n",
         {"ANCHOR_OFFSET 1 2.75 0", "HULL_SIZE 20 60 10", "BRIDGE_SIZE 0.100000001 0.200000003 0.300000012"}},
        {"Vip", "vip", "BEGIN VIP 1.0\nVEHICLE ABE\nNAME boat\nSPEED 3\nLOCAL_ORIGIN 5 6 7\n", {"VEHICLE ABE"}},
        {"CoordinateGrid", "cga",
         "BEGIN COORD 1.0\nDIMENSIONS XYZ 1000 500 50\nREFERENCE LOCAL\nBGCOLOR 0 0 0.6\nLINECOLOR 1 1 0\n"
         "BACKGROUND_OFFSET 1\nBACKGROUND 1 XYMIN\nLOCAL_ORIGIN 0 0 0\nLINES X MIN_MAX MIN_MAX\n"
         "TICKS_LABELS X MIN MIN 20 SPACING_EVEN 250\n",
         {"DIMENSIONS XYZ 1000 500 50", "BACKGROUND 1 XYMIN"}},
        {"AveragingOverview", "avov",
         "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 0\nTRACKING TS\nAVERAGE MEAN\nLOCAL_ORIGIN 0 0 0\n",
         {"TRACKING SXYZ", "AVERAGE MEAN"}},
        {"Boundary", "boundary",
         "BEGIN BOUNDARY 1.0\nN_RECORDS 0\nSCALE 2\nHEIGHT_RATIO 0.5\nYAW 30\nPITCH 0\nROLL 0\nLOCAL_ORIGIN 0 0 0\n",
         {"HEIGHT_RATIO 0.500000"}},
        {"ProximityHighlighter", "proximity",
         "BEGIN PROXIMITY_HIGHLIGHTER 1.0\nN_RECORDS 0\nTHRESHOLD 60\nTRACKING OFF\nLOCAL_ORIGIN 0 0 0\n",
         {"THRESHOLD 60.000000", "TRACKING OFF"}},
        {"Tarn", "tarn",
         "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 1\nSHAPE FULLGRID\nSHADE_EXAGGERATION 2.5\nLOCAL_ORIGIN 0 0 0\n"
         "1\n2\n3\n4\n",
         {"SHADE_EXAGGERATION 2.500000", "COLS_ROWS 2 2"}},
        {"DataPoints", "gdp",
         "BEGIN DATA_POINTS 1.0\nN_RECORDS 2\nGLYPH POINT\nDROP_LINE FRAGILE\nXYZ\nCOLOR ATTRIBUTE 4\n"
         "SIZE CONSTANT 1\nDATA COLUMN 5 depth\nLOCAL_ORIGIN 0 0 0\n1 2 3 7 -12.5\n4 5 6 8 0.125\n",
         {"COLOR ATTRIBUTE 4"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.type) + std::to_string(n++);
        std::unique_ptr<Object> object(Object::createFromClassname(c.type));
        ASSERT_NE(object, nullptr) << c.type;
        ReportCatcher quiet;
        object->SetFilename(write(name + "." + c.extension, c.text));
        ASSERT_EQ(object->Load(), 0) << c.type << quiet.errors;
        const boost::filesystem::path first = dir / (name + "-first." + c.extension);
        ASSERT_EQ(object->SaveAs(first), 0) << c.type << quiet.errors;
        const std::string saved = read(first);
        for (const std::string& keyword : keywordsOf(c.text)) {
            if (!notKept.count(keyword)) {
                EXPECT_TRUE(keywordsOf(saved).count(keyword)) << c.type << " drops " << keyword << ":\n" << saved;
            }
        }
        for (const std::string& line : c.lines)
            EXPECT_NE(saved.find(line + "\n"), std::string::npos) << c.type << ": " << line << "\n" << saved;

        std::unique_ptr<Object> again(Object::createFromClassname(c.type));
        again->SetFilename(first);
        ASSERT_EQ(again->Load(), 0) << c.type << ":\n" << saved << quiet.errors;
        const boost::filesystem::path second = dir / (name + "-second." + c.extension);
        ASSERT_EQ(again->SaveAs(second), 0) << c.type;
        EXPECT_EQ(read(second), saved) << c.type;
    }
}

// Types that read files they cannot write refuse every save: the file they
// were read from, and any other, stays as it was, and they keep their name.
TEST_F(KeywordFiles, TypesThatCannotWriteTheirFilesRefuseToSave)
{
    struct Case {
        const char* type;
        const char* file;
        std::string text;
        bool loads;  // whether the object reads the file first
    } cases[] = {
        {"Tube", "cable.tube", "BEGIN TUBE 1.0\nN_RECORDS 3\nDIA 2\nSPLINE\nLOCAL_ORIGIN 0 0 0\n0 0 0\n10 0 0\n20 5 0\n", true},
        {"Hugin", "auv.marker", "AUV marker\n10 20 -5\n", true},
        {"NetCDF", "model.nc", std::string("CDF\x01", 4) + std::string(28, '\0'), false},
        {"Curtain", "wall.ctn", "BEGIN CURTAIN 1.0\nRGB\nNCOLS 2\nZ_STEP 0.5\nLOCAL_ORIGIN 0 0 0\n10 20 -1 2 FF000000FF00\n"
                                "12 20 -1 2 0000FFFFFFFF\n", true},
        // Types whose data comes from their scene elements: a file named for
        // them (a scene's, say) is no file of theirs to overwrite.
        {"NavigationPath", "route.kyx", "<KY>\n</KY>\n", false},
        {"TimeVaryingObject", "steps.kyx", "<KY>\n</KY>\n", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Object> object(Object::createFromClassname(c.type));
        ASSERT_NE(object, nullptr) << c.type;
        const boost::filesystem::path own = write(c.file, c.text);
        object->SetFilename(own);
        ReportCatcher caught;
        if (c.loads) {
            ASSERT_EQ(object->Load(), 0) << c.type << caught.errors;
        }
        const std::string refusal = std::string(c.type) + " objects cannot be saved: the program has no writer for their files";
        EXPECT_EQ(object->saveRefusal(), refusal);
        const boost::filesystem::path copy = dir / (std::string("copy_") + c.file);
        for (const boost::filesystem::path& target : {own, copy}) {
            caught.clear();
            EXPECT_NE(object->SaveAs(target), 0) << c.type << " over " << target;
            EXPECT_NE(caught.errors.find(refusal), std::string::npos) << c.type << ": " << caught.errors;
            EXPECT_EQ(read(own), c.text) << c.type;
            EXPECT_FALSE(boost::filesystem::exists(copy)) << c.type;
            EXPECT_EQ(object->GetFilename(), own) << c.type;
        }
    }
}

// The types without a keyword name of their own read their files from the
// first line on, without a BEGIN line.
TEST_F(KeywordFiles, TypesWithoutAKeywordNameWriteNoBeginLine)
{
    for (const char* name : {"FishSchool", "Floater"}) {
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
    for (const char* name : {"FishSchool", "Floater"}) {
        std::unique_ptr<Object> object(Object::createFromClassname(name));
        ASSERT_NE(object, nullptr) << name;
        ReportCatcher quiet;
        object->SetFilename(write(std::string(name) + ".old", "BEGIN  1.0\nLOCAL_ORIGIN 4 5 6\n"));
        ASSERT_EQ(object->Load(), 0) << name << quiet.errors;
        EXPECT_EQ(object->getPosable()->getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(4, 5, 6)) << name;
    }
    // Any other BEGIN line is still a keyword line of the file, and refused.
    std::unique_ptr<Object> school(Object::createFromClassname("FishSchool"));
    ReportCatcher caught;
    school->SetFilename(write("named.old", "BEGIN FISHSCHOOL 1.0\nLOCAL_ORIGIN 4 5 6\n"));
    EXPECT_NE(school->Load(), 0);
    EXPECT_NE(caught.errors.find("BEGIN"), std::string::npos) << caught.errors;
}

// Whether a type writes its own files, for every type: the types that only
// read theirs, or whose data no file of their own holds, and the plain
// collection say no; every other type writes its keyword file.
TEST_F(KeywordFiles, EveryTypeSaysWhetherItWritesItsFiles)
{
    const std::set<std::string> readOnly = {
        "Chart", "Current", "CurrentLayer", "Curtain", "DXF", "DXF_BLOCK", "DXF_layer", "DynamicTides", "EK500", "Flow",
        "Hugin", "Line", "NavigationPath", "NetCDF", "ObjectCollection", "Points", "Reference", "Reson", "RulerPost",
        "S57", "Sound", "Srtm", "SwathStream", "Text", "TimeVaryingObject", "Triangles", "Tube", "VesselPredictor",
        "WhalePath", "X3D"};
    ObjectRegistrationEntry** registry = Object::getObjectRegistry();
    std::set<std::string> seen;
    for (int i = 0; i < Object::getObjectRegistrySize(); ++i) {
        const std::string type = registry[i]->className;
        std::unique_ptr<Object> object(Object::createFromClassname(type));
        ASSERT_NE(object, nullptr) << type;
        const std::string target = registry[i]->aliasTarget.empty() ? type : registry[i]->aliasTarget;
        // A chart cell's features, of every kind, live in the cell.
        const bool chartFeature = target.compare(0, 4, "S57_") == 0;
        EXPECT_EQ(object->writesOwnFormat(), !readOnly.count(target) && !chartFeature) << type;
        EXPECT_EQ(object->saveRefusal().empty(), object->writesOwnFormat()) << type;
        seen.insert(type);
    }
    for (const std::string& type : readOnly) EXPECT_TRUE(seen.count(type)) << type << " is not registered";
}

// Of the collection types only the plain collection is saved as the group of
// its children; every type built on it keeps more and is saved as an element
// of its own type (a type that answered otherwise would come back from a
// saved scene as a plain collection).
TEST_F(KeywordFiles, OnlyThePlainCollectionIsSavedAsTheGroupOfItsChildren)
{
    ObjectRegistrationEntry** registry = Object::getObjectRegistry();
    int collections = 0;
    for (int i = 0; i < Object::getObjectRegistrySize(); ++i) {
        const std::string type = registry[i]->className;
        std::unique_ptr<Object> object(Object::createFromClassname(type));
        ASSERT_NE(object, nullptr) << type;
        const auto* collection = dynamic_cast<const ObjectCollection*>(object.get());
        if (!collection) continue;
        ++collections;
        EXPECT_EQ(collection->isPlainGrouping(), type == "ObjectCollection") << type;
    }
    EXPECT_GT(collections, 1);
}

// A file that loads nothing fails its load with a message, whatever its
// type: an empty file of every extension, and the files of the types whose
// header alone (or whose keyword file at all) brings no data.
TEST_F(KeywordFiles, AFileThatLoadsNothingFailsItsLoadWithAMessage)
{
    struct Case {
        std::string extension;
        std::string text;
        std::string message;  // a piece of what is reported
    };
    std::vector<Case> cases;
    ObjectRegistrationEntry** registry = Object::getObjectRegistry();
    for (int i = 0; i < Object::getObjectRegistrySize(); ++i) {
        const std::string extension = registry[i]->extension;
        if (!extension.empty() && registry[i]->aliasTarget.empty())
            cases.push_back({extension, "", ""});
    }
    const std::string bottom = "SOL E: 10 N: 20\n";
    const std::vector<Case> headers = {
        {"current", "LOCAL_ORIGIN 1 2 3\n", "holds no current model"},
        {"currentlayer", "LOCAL_ORIGIN 1 2 3\n", "holds no velocities"},
        {"flow", "LOCAL_ORIGIN 1 2 3\n", "has no drogue data"},
        {"flow", "BEGIN  1.0\nLOCAL_ORIGIN 1 2 3\n", "has no drogue data"},
        {"fishschool", "% placed later\n\n", "holds no keyword lines"},
        {"floater", "\n", "holds no keyword lines"},
        {"pts", bottom, "holds no point lines"},
        {"pts", bottom + "SOL E: 11 N: 21\nnot a point\n", "holds no point lines"},
        {"pts", "10 20 -5 1\n", "holds no point lines"},  // points before any header are never read
        {"sws", "BEGIN SWATH_STREAM\n", "no swath file is named"},
        {"sws", "FNAME survey.swath\nFTYPE ascii\n", "no swath file is named"},  // no BEGIN line
        {"sws", "BEGIN SWATH_STREAM\nFNAME survey.swath\nFTYPE xtf\n", "is not read"},
        {"sws", "BEGIN SWATH_STREAM\nFNAME survey.swath\nFTYPE ascii\nRESOLUTION 0\n", "invalid resolution"},
        {"sws", "BEGIN SWATH_STREAM\nFNAME missing.swath\nFTYPE ascii\n", "cannot open the swath file missing.swath"},
    };
    cases.insert(cases.end(), headers.begin(), headers.end());
    write("survey.swath", "Pos: (easting northing) 1 2\nAttitude: (roll pitch heading heave) 0 0 0 0\nSoundings: 0\n");
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "nothing" + std::to_string(n++) + "." + c.extension;
        std::unique_ptr<Object> object(Object::createFromExtension("." + c.extension));
        ASSERT_NE(object, nullptr) << c.extension;
        object->SetFilename(write(name, c.text));
        ReportCatcher caught;
        EXPECT_NE(object->Load(), 0) << name << " loads as success:\n" << c.text;
        EXPECT_FALSE(caught.errors.empty()) << name << " fails without a message";
        EXPECT_NE(caught.errors.find(c.message), std::string::npos) << name << ": " << caught.errors;
    }
}

} // namespace
