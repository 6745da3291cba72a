/*
 * Checks the reading and writing of keyword files through a small subclass of Persistence, and the
 * progress dialog it drives in Tcl. A reader is given its type, version and keyword table, opens a
 * file past its header, and then hands out one line at a time as an array of fields, which the
 * conversion methods read by index. The fixture writes the input files into a temporary folder,
 * and ReportCatcher collects the messages to compare. Failures show as return values or a status
 * together with a message, so the tests check both. The dialog test needs no window, as Tcl
 * procedures of the same names record the calls.
 */
#include "utilities/Persistence.h"
#include "utilities/ProgramInterp.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// A keyword's place here is what Lookup returns, so COLOR is 3. The last entry is not counted:
// GetNumKeywords gives 4 for these five.
const char* testTable[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "COLOR", ""};

// Opens the base class up for the tests; by default it expects files of type TEST up to version
// 2.3.
class Reader : public Persistence {
public:
    explicit Reader(const char* type = "TEST", int version = 2, int revision = 3)
    {
        SetTypeAndVersion(type, version, revision);
        SetKeywordTable(testTable);
    }
    // Must be called before Open, which then looks for no header.
    void setBinary() { binaryFile = 1; }
};

class KeywordFiles : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& content) { return folder.write(name, content); }
    // Reads on from wherever the reader stands until NextLine returns null, so what it gives also
    // shows how far earlier calls had read.
    std::vector<std::string> lines(Reader& r)
    {
        std::vector<std::string> out;
        while (char** f = r.NextLine()) {
            std::string line;
            // The field array ends with a null pointer. The separator goes before each field but
            // the first, so an empty first field still shows: "" and x become "|x".
            for (int i = 0; f[i]; ++i) line += (i ? "|" : "") + std::string(f[i]);
            out.push_back(line);
        }
        return out;
    }

    // Must stay declared before dir, which is initialised from it; members are initialised in the
    // order of their declaration.
    kyrx::test::TempFolder folder{"kyfiles"};
    const fs::path dir = folder.path();
};

TEST_F(KeywordFiles, HeaderTypeAndVersionAreChecked)
{
    struct Case {
        const char* header;
        bool accepted;
        const char* message;
    };
    // The type is matched without regard to case. Older files pass and newer ones don't: against
    // 2.3, version 1.9 is accepted for its lower major number, while 2.4 and 3.0 are refused.
    const Case cases[] = {
        {"BEGIN TEST 2.3", true, ""},
        {"begin test 1.9", true, ""},
        {"Begin Test 2.0", true, ""},
        {"BEGIN TEST 2", true, ""},
        {"BEGIN TEST x.7", true, ""},
        {"BEGINNING TEST 2.3", false, "Incorrect file type! Expecting TEST in f.test!\n"},
        {"BEGIN TEST 2.4", false, "Incorrect version or revision! Expecting 2.3 in f.test!\n"},
        {"BEGIN TEST 3.0", false, "Incorrect version or revision! Expecting 2.3 in f.test!\n"},
        {"BEGIN OTHER 1.0", false, "Incorrect file type! Expecting TEST in f.test!\n"},
        {"BEGIN TEST", false, "Missing file type and/or version after BEGIN in f.test!\n"},
        {"BEGIN", false, "Missing file type and/or version after BEGIN in f.test!\n"},
        {"BEGI TEST 1.0", false, "Unexpected end of file looking for BEGIN in f.test!\n"},
    };
    for (const Case& c : cases) {
        // The junk line shows that Open searches on for BEGIN, which is why the misspelt BEGI ends
        // in "Unexpected end of file" and not in a complaint about the header. The COLOR line
        // shows where reading starts after an accepted header.
        fs::path p = write("f.test", std::string("junk before\n") + c.header + "\nCOLOR 1\n");
        Reader r;
        ReportCatcher caught;
        int result = r.Open(p);
        EXPECT_EQ(c.message, caught.errors) << c.header;
        EXPECT_EQ(c.accepted ? 0 : 1, result) << c.header;
        if (c.accepted) {
            EXPECT_EQ(std::vector<std::string>{"COLOR|1"}, lines(r));
        }
    }

    // Without a type, and for binary files, there is no header.
    fs::path plain = write("plain.txt", "COLOR 2\n");
    Reader untyped("");
    ASSERT_EQ(0, untyped.Open(plain));
    EXPECT_EQ(std::vector<std::string>{"COLOR|2"}, lines(untyped));
    Reader binary;
    // The type TEST is still set, yet a file without BEGIN opens, and its first line is not lost
    // to a search for a header.
    binary.setBinary();
    ASSERT_EQ(0, binary.Open(plain));
    EXPECT_EQ(std::vector<std::string>{"COLOR|2"}, lines(binary));

    Reader missing;
    ReportCatcher caught;
    EXPECT_EQ(1, missing.Open(dir / "nothing.test"));
    EXPECT_EQ("Load error, can't open file: " + (dir / "nothing.test").string() + ": No such file or directory\n",
              caught.errors);
    Reader nameless;
    caught.clear();
    EXPECT_EQ(1, nameless.Open(""));
    EXPECT_EQ("Load error, no filename specified!\n", caught.errors);
}

TEST_F(KeywordFiles, LinesSplitIntoFieldsCommentsAndQuotes)
{
    // Line ends are mixed on purpose, and no carriage return may show up in a field. A % starts a
    // comment even straight after a word, as in 12%note, and a quoted field may run over several
    // lines.
    fs::path p = write("q.test",
                       "BEGIN TEST 1.0\r\n"
                       "COLOR \"two words\" next % a comment\r\n"
                       "\r\n"
                       "% only a comment\r\n"
                       "12%note\r\n"
                       "LOCAL_ORIGIN \"first\n"
                       "second\n"
                       "third\" after\r\n"
                       "\"\" x\n");
    Reader r;
    ASSERT_EQ(0, r.Open(p));
    // Nine lines in the file give four results: Open takes the header, the blank and comment lines
    // are skipped, and the quote joins three lines into one field with its line breaks kept.
    EXPECT_EQ((std::vector<std::string>{"COLOR|two words|next", "12",
                                        "LOCAL_ORIGIN|first\nsecond\nthird|after", "|x"}),
              lines(r));
}

// A reader that shares another's file reads on where the other stands;
// it never closes the file, so the owner reads on after the sharer has
// closed, broken the share or gone, and a reader that never opened a file
// has none.
TEST_F(KeywordFiles, SharedFilesStayWithTheirOwner)
{
    fs::path p = write("s.test", "BEGIN TEST 1.0\nCOLOR 1\nCOLOR 2\nCOLOR 3\nCOLOR 4\n");
    Reader owner;
    EXPECT_EQ(nullptr, owner.GetReadFile());
    EXPECT_EQ(nullptr, owner.GetFields());
    EXPECT_EQ(0, owner.getNumFields());
    ASSERT_EQ(0, owner.Open(p));
    ASSERT_NE(nullptr, owner.NextLine());
    // GetFields gives the fields of the line read last; index 0 is the keyword, so the value is at
    // 1.
    EXPECT_STREQ("1", owner.GetFields()[1]);
    {
        // The three sharers end in different ways within this scope, while the owner's file is
        // open: by Close, by BreakShare and, for the last, by the destructor alone.
        Reader sharer;
        sharer.ShareWith(&owner);
        EXPECT_EQ(owner.GetReadFile(), sharer.GetReadFile());
        char** f = sharer.NextLine();
        ASSERT_NE(nullptr, f);
        // The owner has read the first line, so the sharer gets the second: both move the same
        // position in the file.
        EXPECT_STREQ("2", f[1]);
        sharer.Close();
        EXPECT_EQ(nullptr, sharer.GetReadFile());
        Reader broken;
        broken.ShareWith(&owner);
        broken.BreakShare();
        EXPECT_EQ(nullptr, broken.GetReadFile());
        Reader gone;
        gone.ShareWith(&owner);
    }
    EXPECT_EQ((std::vector<std::string>{"COLOR|3", "COLOR|4"}), lines(owner));
    owner.Close();
    EXPECT_EQ(nullptr, owner.GetReadFile());
    EXPECT_EQ(0, owner.getNumFields());
    ASSERT_EQ(0, owner.Open(p));
    // Opening again starts from the top, so the four lines are back.
    EXPECT_EQ(4u, lines(owner).size());
}

TEST_F(KeywordFiles, BadLinesEndTheReading)
{
    // With the keyword this makes 21 fields, one more than a line may have.
    std::string many = "COLOR";
    for (int i = 1; i <= 20; ++i) many += " " + std::to_string(i);
    fs::path p = write("m.test", "BEGIN TEST 1.0\nCOLOR 1\n" + many + "\nCOLOR 2\n");
    Reader r;
    ASSERT_EQ(0, r.Open(p));
    ReportCatcher caught;
    // The overlong line ends the reading for good: the valid COLOR 2 after it is not reached.
    EXPECT_EQ(std::vector<std::string>{"COLOR|1"}, lines(r));
    EXPECT_EQ("Too many fields in a single input file line!\n",
              caught.errors);

    int status = -1;
    // Parse still returns the fields that fit: f[0] is COLOR, f[19] is "19", and f[20] is the
    // closing null, with status 2 telling that the line was cut short.
    char** f = r.Parse(many.c_str(), status, 0, 0, 0);
    EXPECT_EQ(2, status);
    ASSERT_TRUE(f);
    EXPECT_EQ(20, r.getNumFields());
    EXPECT_STREQ("19", f[19]);
    EXPECT_EQ(nullptr, f[20]);

    fs::path open = write("u.test", "BEGIN TEST 1.0\nCOLOR \"never closed\nmore\n");
    Reader u;
    ASSERT_EQ(0, u.Open(open));
    caught.clear();
    // The search for the closing quote runs to the end of the file, so no line comes back, not
    // even the COLOR before the quote.
    EXPECT_TRUE(lines(u).empty());
    EXPECT_EQ("Unmatched quote at \"never closed\nmore\n", caught.errors);

    // With the third argument 1, the first field must be a known keyword. Null is returned both
    // for an unknown keyword and for a line without fields; the status, 1 or 0, tells them apart.
    EXPECT_EQ(nullptr, r.Parse("BOGUS 1", status, 1, 0, 0));
    EXPECT_EQ(1, status) << "an unknown first keyword";
    EXPECT_EQ(nullptr, r.Parse("   % nothing", status, 1, 0, 0));
    EXPECT_EQ(0, status);

    // Lines longer than the buffer come in pieces of at most 99,999 characters.
    fs::path longFile = write("l.test", "BEGIN TEST 1.0\n" + std::string(150000, 'a') + "\n");
    Reader l;
    ASSERT_EQ(0, l.Open(longFile));
    // No character is lost at the cut: 99,999 and 50,001 make up the 150,000 written.
    std::vector<std::string> pieces = lines(l);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ(99999u, pieces[0].size());
    EXPECT_EQ(50001u, pieces[1].size());
}

TEST_F(KeywordFiles, LookupAndConversions)
{
    Reader r;
    // Opens nothing; it gives the name that the invalid keyword message ends with.
    r.SetFilename(dir / "x.test");
    // A word that begins like a number is no keyword error and gives 0, even with letters after
    // the digits.
    for (const char* number : {"-3", "+x", ".5", "7abc"}) EXPECT_EQ(0, r.Lookup(number, 1, 0));
    EXPECT_EQ(3, r.Lookup("COLOR", 1, 0));
    EXPECT_EQ(3, r.Lookup("color", 1, 1));
    ReportCatcher caught;
    // The second argument asks for a message and the third ignores case. So color fails here with
    // a message, and FOO below fails silently, leaving a single line in the caught errors.
    EXPECT_EQ(-1, r.Lookup("color", 1, 0));
    EXPECT_EQ(-1, r.Lookup("FOO", 0, 0));
    EXPECT_EQ("Invalid keyword color in x.test!\n", caught.errors);
    EXPECT_EQ(4, r.GetNumKeywords());

    int status = 0;
    // The values are scaled by 255 and cut to whole bytes: 0.5 gives 127.5 and so 127, 1 gives
    // 255, 12abc reads as 12 and is clamped to 255, and -4.25e1 is -42.5 and is clamped to 0.
    ASSERT_TRUE(r.Parse("COLOR 0.5 1 12abc -4.25e1", status, 0, 0, 0));
    // Index of the next field to convert, starting past the keyword; the conversions move it on by
    // the fields they use, here four, to 5.
    int count = 1;
    unsigned char rgba[4] = {9, 9, 9, 9};
    r.ConvertFloatColor(rgba, count);
    EXPECT_EQ((std::vector<int>{127, 255, 255, 0}),
              (std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}))
        << "four fractions, clamped to bytes";
    EXPECT_EQ(5, count);

    ASSERT_TRUE(r.Parse("COLOR 2 1", status, 0, 0, 0));
    count = 1;
    double xyz[3] = {9, 9, 9};
    // The last argument swaps the first two coordinates: the file's 2 1 becomes 1, 2. The missing
    // third one is set to 0 and does not move count, which stops at 3.
    r.ConvertDoublePoint(xyz, count, true);
    EXPECT_EQ((std::vector<double>{1, 2, 0}), (std::vector<double>(xyz, xyz + 3)));
    EXPECT_EQ(3, count);
    EXPECT_EQ(0, r.ConvertInt(count)) << "a missing field";
    EXPECT_EQ(3, count);
    count = 1;
    unsigned char two[4];
    // Missing parts have defaults: the absent blue becomes 0 and the absent alpha 255, which is
    // opaque.
    r.Convert255Color(two, count);
    EXPECT_EQ((std::vector<int>{2, 1, 0, 255}), (std::vector<int>{two[0], two[1], two[2], two[3]}));

    ASSERT_TRUE(r.Parse("COLOR 12abc -4.25e1 x7", status, 0, 0, 0));
    EXPECT_EQ(12, r.ConvertIntAt(1));
    EXPECT_FLOAT_EQ(-42.5f, r.ConvertFloatAt(2));
    // The offset skips the x of x7; without it, as in the next check, no number is found and the
    // result is 0.
    EXPECT_EQ(7, r.ConvertIntAt(3, 1)) << "the number starts at the offset";
    EXPECT_EQ(0, r.ConvertIntAt(3));

    // Ownership passes to the caller, who must release the text with free, not delete. The reader
    // then treats the field as missing, so converting it gives 0.
    char* taken = r.ReleaseField(1);
    EXPECT_STREQ("12abc", taken);
    std::free(taken);
    EXPECT_EQ(0, r.ConvertIntAt(1));
}

TEST_F(KeywordFiles, LabelsAndSavePaths)
{
    Reader r;
    EXPECT_EQ(1, r.SetFilename(""));
    EXPECT_EQ(0, r.SetFilename(dir / "chart 2.1.test"));
    EXPECT_EQ("chart 2.1.test", r.GetLabel());
    // Spaces and dots become underscores. The later SetFilename leaves this label as it is, so a
    // reader given a new file name keeps its old label.
    r.SanitizeLabel();
    EXPECT_EQ("chart_2_1_test", r.GetLabel());
    r.SetFilename(dir / "other.test");
    EXPECT_EQ("chart_2_1_test", r.GetLabel()) << "a label is only made once";

    Reader nameless;
    ReportCatcher caught;
    EXPECT_EQ(1, nameless.OpenWrite(""));
    EXPECT_EQ("Can't save, no filename!\n", caught.errors);

    // An empty name falls back on the one from SetFilename, here other.test; the nameless reader
    // above had none to fall back on and failed.
    EXPECT_EQ(0, r.OpenWrite(""));
    EXPECT_EQ(dir / "other.test", r.GetSaveFilename());
    r.CloseWrite();
    EXPECT_EQ(0, r.OpenWrite(dir / "saved.test"));
    // Bytes are written as fractions of 255, so 51 becomes 0.2. An alpha of 255 is left out, while
    // the 0 of the next colour is written as a fourth number, giving three numbers and then four.
    unsigned char half[4] = {255, 0, 51, 255};
    Persistence::WriteFloatColor(r.GetWriteFile(), half, 0);
    unsigned char clear[4] = {0, 0, 0, 0};
    Persistence::WriteFloatColor(r.GetWriteFile(), clear, 0);
    // Has to come before the file is read back, since it finishes the write and tells by 0 that it
    // succeeded.
    EXPECT_EQ(0, r.CommitWrite());
    std::ifstream in((dir / "saved.test").string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(" 1 0 0.2 0 0 0 0", text);

    caught.clear();
    EXPECT_EQ(1, r.OpenWrite(dir / "no" / "such" / "dir.test"));
    EXPECT_EQ("Can't save, error opening file: " + (dir / "no" / "such" / "dir.test").string() +
                  ": No such file or directory\n",
              caught.errors);

    Reader a;
    Reader b;
    // Holds because the two readers are made one straight after the other; another one made
    // between them would take an id.
    EXPECT_EQ(a.GetId() + 1, b.GetId()) << "ids come from one counter";
}

TEST(ProgressDialog, DrivesTheInterfaceWithLiteralTitles)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    // Has to be set before createProgress, which reaches the interface through this interpreter.
    setProgramInterp(interp);
    Tcl_Eval(interp,
             "set calls {}\n"
             "proc ProgressDlg args {lappend ::calls [list ProgressDlg {*}$args]}\n"
             "namespace eval Dialog {}\n"
             "proc Dialog::configure args {lappend ::calls [list configure {*}$args]}\n"
             "proc destroy args {lappend ::calls [list destroy {*}$args]}\n");

    Reader r;
    r.SetFilename("/data/charts/x.test");
    r.createProgress();
    r.updateProgress(0.0, "ignored while zero");
    // The title looks like a Tcl command on purpose: it must arrive as plain text, since running
    // it would end the test program.
    r.updateProgress(40.0, "[exit 3]");
    // Reads the value from the Tcl side, through the variable that the dialog was told to watch.
    Tcl_Obj* value = Tcl_GetVar2Ex(interp, "objProg", nullptr, TCL_GLOBAL_ONLY);
    double linked = 0;
    ASSERT_TRUE(value);
    Tcl_GetDoubleFromObj(interp, value, &linked);
    EXPECT_EQ(40.0, linked);
    r.killProgress();
    // The dialog is gone by now, so neither this nor the title update may reach Tcl.
    r.updateProgress(50.0, "after");
    r.updateTitle("after");
    EXPECT_EQ(-1.0, Persistence::objProg);

    Reader quiet;
    quiet.disableProgress();
    quiet.createProgress("never");
    quiet.killProgress();

    // Three calls in all, so the update at zero, the two after the end and the disabled reader
    // left no trace. The title names the folder of the file, not the file.
    EXPECT_STREQ("{ProgressDlg .objProgress -maximum 100 -variable objProg -title "
                 "{Loading /data/charts...} -parent .} "
                 "{configure .objProgress -title {[exit 3]}} {destroy .objProgress}",
                 Tcl_GetVar(interp, "calls", TCL_GLOBAL_ONLY));
    // Cleared before the interpreter is deleted, so that the program does not keep a pointer to a
    // dead one.
    setProgramInterp(nullptr);
    Tcl_DeleteInterp(interp);
}

} // namespace
