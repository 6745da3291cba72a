/*
 * Exercises scene objects from labelling to saving, with a small Marker type standing for a
 * concrete object. Labels are followed into the address tree, files are written to a scratch
 * directory and loaded back, and reported text is compared with the exact messages expected.
 * Selection, the count of edited objects and the type registry are static state outside the
 * objects, so their checks depend on the order of the steps. The keyword tests go through one load
 * helper, which copies out what a short-lived Marker learned from its file.
 */
#include "testsupport/ObjectTestSupport.h"

#include "engine/pose/PosableStateBase.h"
#include "testsupport/ReportCatcher.h"

#include <boost/filesystem.hpp>

#include <functional>

namespace fs = boost::filesystem;

namespace {

class ObjectBase : public ObjectFixture {};

TEST_F(ObjectBase, LabelsBecomeSanitisedAddressesThatFollowRenames)
{
    Marker chart;
    EXPECT_EQ(9, chart.getNumAttributes());
    EXPECT_EQ("respondToPress2", chart.getAttributeName(6));
    // The space and the dot both turn into underscores. A dot separates the parts of an address,
    // so a label that kept one would read as two levels.
    EXPECT_TRUE(chart.SetLabel("chart 2.1"));
    EXPECT_EQ("chart_2_1", chart.GetLabel());
    DottedAddress* node = chart.getAddress();
    ASSERT_TRUE(node);
    EXPECT_EQ(".Objects.chart_2_1", node->getAddress());

    EXPECT_TRUE(chart.SetLabel("harbour"));
    EXPECT_EQ(node, chart.getAddress()) << "a second label renames the address";
    EXPECT_EQ(".Objects.harbour", node->getAddress());
    // One child shows that the rename moved the existing node and did not leave the old name
    // beside it.
    EXPECT_EQ(1, neighbourhood->getNumChildren());

    // The command's answer is left in the interpreter's result, so the next two lines must stay
    // together: another command in between would replace it.
    const char* words[] = {"getName"};
    ASSERT_EQ(TCL_OK, chart.getPosable()->perform(1, words, interp));
    EXPECT_STREQ(".Objects.harbour", Tcl_GetStringResult(interp));

    // A class filter sees a pose as the object that owns it.
    Marker other;
    other.SetLabel("other");
    // A bare address without a Marker behind it, there to prove that the class filter below leaves
    // it out.
    Addressable plain("plain");
    neighbourhood->addChild(plain.getAddress());
    std::vector<DottedAddress*> found;
    getRootAddress()->find(".Objects.{Marker}", true, &found);
    EXPECT_EQ((std::vector<DottedAddress*>{node, other.getAddress()}), found);
    // find appends to the vector without clearing it: the two markers from the first search stay,
    // and "other", the one marker starting with o, makes three.
    getRootAddress()->find(".Objects.{Marker}o*", true, &found);
    EXPECT_EQ(3u, found.size());
}

TEST_F(ObjectBase, NodesAndSelectionGoWithTheObject)
{
    int pickID = 0;
    {
        // The inner block destroys the marker while it is still labelled, pickable, selected and
        // edited, so the checks after the block show what the destructor undoes by itself.
        Marker gone;
        pickID = gone.getPickID();
        EXPECT_EQ(&gone, dynamic_cast<Marker*>(Pickable::find(pickID)));
        EXPECT_EQ(0x201, gone.getPickMask());
        gone.SetLabel("gone");
        gone.markSelectable();
        // The 0 does not force the selection; it succeeds because markSelectable was called first.
        // The marker further down, which skips that call, is refused.
        Object::setSelectedObject(&gone, 0);
        EXPECT_EQ(&gone, Object::getSelectedObject());
        EXPECT_TRUE(gone.isSelected());
        gone.setEditedFlag(1);
        EXPECT_EQ(1, Scene3D::numEditedObjects);
    }
    EXPECT_EQ(nullptr, getRootAddress()->find(".Objects.gone"));
    EXPECT_EQ(nullptr, Pickable::find(pickID)) << "withdrawn from picking";
    EXPECT_EQ(nullptr, Object::getSelectedObject());
    EXPECT_EQ(0, Scene3D::numEditedObjects);
    // Reports one edit fewer while the count is already 0.
    Scene3D::objectEdited(false);
    EXPECT_EQ(0, Scene3D::numEditedObjects) << "never below 0";

    Marker fixed;
    Object::setSelectedObject(&fixed, 0);
    EXPECT_EQ(nullptr, Object::getSelectedObject()) << "not editable and not forced";
    Object::setSelectedObject(&fixed, 1);
    EXPECT_EQ(&fixed, Object::getSelectedObject());
    // Selecting null clears the selection, and the object that held it stops reporting itself as
    // selected.
    Object::setSelectedObject(nullptr, 0);
    EXPECT_FALSE(fixed.isSelected());
}

TEST_F(ObjectBase, ReplaceHandsOverTheIdentity)
{
    // Allocated with new because replace destroys the object it is given. A local variable here
    // would be destroyed twice.
    auto* old = new Marker;
    int id = old->GetId();
    // Taken while the old object exists and the successor does not: the successor adds one and the
    // loss of the old object removes one, so the count must end where it began.
    int before = Marker::alive;
    Marker successor;
    successor.replace(old);
    EXPECT_EQ(id, successor.GetId());
    EXPECT_EQ(before, Marker::alive) << "the old object is destroyed";
}

TEST_F(ObjectBase, HighResolutionIsDoneOnPassTwoOrTheDominantEye)
{
    Marker m;
    // Stereo with the right eye dominant.
    DrawContext stereo;
    stereo.setStereo(true, false, 1);
    // A return of 0 means the high-resolution drawing is still unfinished, so the same pass may be
    // asked for again and draws again.
    EXPECT_EQ(0, m.DrawHighRes(0, stereo));
    EXPECT_EQ(0, m.DrawHighRes(0, stereo));
    EXPECT_EQ(2u, m.drawn.size()) << "each unfinished pass draws";
    EXPECT_EQ(1, m.DrawHighRes(1, stereo));
    // The finished state is remembered: pass 0, which returned 0 before, now returns 1 and adds
    // nothing to the drawn list.
    EXPECT_EQ(1, m.DrawHighRes(0, stereo));
    EXPECT_EQ(3u, m.drawn.size()) << "nothing more once done";
    m.ResetHighRes();
    // After the reset, pass 2 draws once and finishes at once, with no earlier pass needed.
    EXPECT_EQ(1, m.DrawHighRes(2, stereo));
    EXPECT_EQ(4u, m.drawn.size());
    EXPECT_EQ(0.0f, m.drawn.back());
}

class KeywordObjects : public ObjectFixture {
protected:
    // Holds copies, since the marker they come from is gone when load returns.
    struct Loaded {
        int result;
        std::string out;
        std::string err;
        kyrx::Point<double> position;
        int degradation;
    };
    Loaded load(const std::string& content, const std::string& name = "x.marker")
    {
        fs::path p = write(name, content);
        Marker m;
        m.SetFilename(p);
        // Starts catching after the file name is set, so the captured text is that of Load and the
        // steps after it.
        ReportCatcher caught;
        int result = m.Load();
        Loaded l{result, caught.output, caught.errors,
                 m.getPosable()->getPosition(PoseMask::CurrentPosition), m.getDegradationFlag()};
        // A message starting with "Incorrect" means that the header line was refused. Other
        // errors, and no error at all (find then gives npos, which is not 0), count as opened, so
        // a bad keyword in the body still leaves a registered label.
        bool opened = l.err.find("Incorrect") != 0;
        EXPECT_EQ(opened, m.getAddress() != nullptr)
            << "the label is registered once the file was opened, whatever the result";
        return l;
    }
};

TEST_F(KeywordObjects, CommonKeywordsAndTheirMessages)
{
    struct Case {
        const char* body;
        int result;
        double x, y, z;
        int degradation;
        const char* err;
        const char* out;
    };
    // In the successful rows, LOCAL_ORIGIN ends the keywords, which is why IGNORED goes
    // unreported; a missing third coordinate is 0; and REVERSED_XY turns 1 2 into 2 1. Version 0.9
    // is accepted but 1.1 is refused. In the failing rows the position stays at 0 0 0: after FOO,
    // for instance, the LOCAL_ORIGIN line is not applied. Degradation is 5 unless OFF makes it 6.
    const Case cases[] = {
        {"begin marker 1.0\nLOCAL_ORIGIN 1 2\nIGNORED after\n", 0, 1, 2, 0, 5, "", ""},
        {"BEGIN MARKER 1.0\r\nREVERSED_XY\r\nLOCAL_ORIGIN 1 2\r\n", 0, 2, 1, 0, 5, "", ""},
        {"BEGIN MARKER 0.9\nLOCAL_ORIGIN 1 2 3 OUT\n", 0, 1, 2, 3, 5, "", ""},
        {"BEGIN MARKER 1.0\nDEGRADATION OFF\n", 0, 0, 0, 0, 6, "", ""},
        {"BEGIN MARKER 1.0\n% nothing but a comment\n", 0, 0, 0, 0, 5, "", ""},
        {"BEGIN MARKER 1.1\nLOCAL_ORIGIN 1 2\n", 1, 0, 0, 0, 5,
         "Incorrect version or revision! Expecting 1.0 in x.marker!\n", ""},
        {"BEGIN MARKER 1.0\nFOO 1\nLOCAL_ORIGIN 1 2\n", 1, 0, 0, 0, 5,
         "Invalid keyword FOO in x.marker!\n", ""},
        {"BEGIN MARKER 1.0\nON\n", 1, 0, 0, 0, 5, "", "Invalid keyword ON\n"},
        {"BEGIN MARKER 1.0\nPROJECT utm\n", 1, 0, 0, 0, 5,
         "PROJECT no longer supported, use SPATIAL_REFERENCE\n", ""},
        {"BEGIN MARKER 1.0\n12 13 14\n", 1, 0, 0, 0, 5,
         "Number 12 where a keyword is expected: the keywords end with LOCAL_ORIGIN, and the numbers come after it\n",
         ""},
        {"BEGIN MARKER 1.0\nLOCAL_ORIGIN 1 2 3 IN utm\n", 1, 0, 0, 0, 5,
         "IN ... not longer supported, use SPATIAL_REFERENCE\n", ""},
        {"BEGIN MARKER 1.0\nDEGRADATION\n", 1, 0, 0, 0, 5, "", ""},
        {"BEGIN MARKER 1.0\nDEGRADATION SOMETIMES\n", 1, 0, 0, 0, 5,
         "Invalid keyword SOMETIMES in x.marker!\n", ""},
        {"BEGIN OTHER 1.0\n", 1, 0, 0, 0, 5, "Incorrect file type! Expecting MARKER in x.marker!\n", ""},
    };
    for (const Case& c : cases) {
        Loaded l = load(c.body);
        SCOPED_TRACE(c.body);
        EXPECT_EQ(c.result, l.result);
        EXPECT_EQ(kyrx::Point<double>(c.x, c.y, c.z), l.position);
        EXPECT_EQ(c.degradation, l.degradation);
        EXPECT_EQ(c.err, l.err);
        // The "Loading" line is expected whenever the header was accepted, even if the body then
        // fails; text from the case itself follows it.
        std::string loading = l.err.find("Incorrect") == 0 ? "" : "Loading " + (dir / "x.marker").string() + " ...\n";
        EXPECT_EQ(loading + c.out, l.out);
    }

    Marker m;
    m.SetFilename(write("s.marker", "BEGIN MARKER 1.0\nSPATIAL_REFERENCE +proj=utm +zone=20 "
                                    "+datum=WGS84\nLOCAL_ORIGIN 0 0 0\n"));
    {
        ReportCatcher quiet;
        ASSERT_EQ(0, m.Load());
    }
    kyrx::ogr::SpatialReference utm;
    utm.init();
    utm.SetUTM(20, true);
    ASSERT_TRUE(static_cast<bool>(m.getSpatialReference()));
    // The file names a UTM zone, which is a projected system, so the reference must not report
    // itself as geographic.
    EXPECT_FALSE(m.getSpatialReference().IsGeographic());

    Marker missing;
    missing.SetFilename(dir / "none.marker");
    {
        ReportCatcher quiet;
        EXPECT_EQ(1, missing.Load());
    }
    EXPECT_EQ(nullptr, missing.getAddress()) << "no label is registered when nothing was opened";
}

TEST_F(KeywordObjects, SavingChoosesDefaultNamesAndReadsBack)
{
    fs::path previous = fs::current_path();
    // save("") puts its default file in the working directory, so the test moves into the scratch
    // directory and goes back afterwards.
    fs::current_path(dir);
    Marker first;
    first.SetLabel("harbour");
    first.SetPosition(1.5, -2.25, 3);
    // The words are writable arrays, as string literals cannot be passed through a char* array,
    // and a null pointer ends the list.
    char degradation[] = "DEGRADATION";
    char offWord[] = "OFF";
    char* line[] = {degradation, offWord, nullptr};
    // The hand-made line is refused with 1 and changes nothing: the file saved below has no
    // DEGRADATION line.
    EXPECT_EQ(1, first.processField(4, line)) << "only the fields of a parsed line are read";
    first.setEditedFlag(1);
    ASSERT_EQ(0, first.save(""));
    // The default name is built from the class name, a number padded to four places, the first
    // five characters of the label and the suffix.
    EXPECT_EQ(dir / "Marker   0_harbo.marker", first.GetFilename());
    EXPECT_FALSE(first.wasEdited());
    EXPECT_EQ("BEGIN MARKER 1.0\nLOCAL_ORIGIN 1.500000 -2.250000 3.000000\n", read(first.GetFilename()));

    Marker second;
    second.SetLabel("harbour");
    ASSERT_EQ(0, second.save(""));
    // Same label, so the name with 0 is already taken on disk and the number goes up to 1. The
    // unlabelled marker below starts at 0 again, so the number belongs to the name and is not a
    // running count of saves.
    EXPECT_EQ(dir / "Marker   1_harbo.marker", second.GetFilename());
    Marker unnamed;
    ASSERT_EQ(0, unnamed.save(""));
    EXPECT_EQ(dir / "Marker   0.marker", unnamed.GetFilename());
    EXPECT_EQ("Marker   0.marker", unnamed.GetLabel()) << "an empty label takes the file name";
    fs::current_path(previous);

    // Degradation off is written before the origin, and reads back.
    fs::path off = write("off.marker", "BEGIN MARKER 1.0\nDEGRADATION OFF\nLOCAL_ORIGIN 4 5 6\n");
    Marker original;
    original.SetFilename(off);
    ReportCatcher caught;
    ASSERT_EQ(0, original.Load());
    ASSERT_EQ(0, original.SaveAs(dir / "copy.marker"));
    EXPECT_EQ("BEGIN MARKER 1.0\nDEGRADATION OFF\nLOCAL_ORIGIN 4.000000 5.000000 6.000000\n",
              read(dir / "copy.marker"));
    Marker copy;
    copy.SetFilename(dir / "copy.marker");
    ASSERT_EQ(0, copy.Load());
    EXPECT_EQ(6, copy.getDegradationFlag());
    EXPECT_EQ(kyrx::Point<double>(4, 5, 6), copy.getPosable()->getPosition(PoseMask::CurrentPosition));
    EXPECT_EQ(".marker", copy.GetSuffix());

    copy.setEditedFlag(1);
    // Drops the messages of the earlier load and save, so that the search below can match only the
    // failed one.
    caught.clear();
    // The parent directories do not exist, and saving does not create them.
    EXPECT_EQ(1, copy.SaveAs(dir / "no" / "dir" / "x.marker"));
    EXPECT_NE(std::string::npos, caught.errors.find("Can't save, error opening file: "));
    EXPECT_TRUE(copy.wasEdited()) << "a failed save leaves the object edited";
    copy.setEditedFlag(0);

    // An id that matches nothing also returns 0, so the result alone does not tell whether a file
    // was written; the checks on the file do.
    EXPECT_EQ(0, copy.SaveObject(copy.GetId() + 1000, dir / "other.marker"));
    EXPECT_FALSE(fs::exists(dir / "other.marker"));
    EXPECT_EQ(0, copy.SaveObject(copy.GetId(), dir / "other.marker"));
    EXPECT_TRUE(fs::exists(dir / "other.marker"));
}

// A type that reads a format of its own and has no writer for it.
class ReadOnlyMarker : public Marker {
public:
    bool writesOwnFormat() const override { return false; }
};

TEST_F(KeywordObjects, ATypeWithoutAWriterRefusesEverySaveAndLeavesTheFilesAlone)
{
    const std::string original = "data of a format the program only reads\n";
    // Both files hold the same text, so a save that truncated or overwrote either one shows up as
    // a difference.
    const fs::path own = write("own.marker", original), other = write("other.marker", original);
    ReadOnlyMarker object;
    object.SetFilename(own);
    object.setEditedFlag(1);
    ReportCatcher caught;
    const std::string refusal = "Marker objects cannot be saved: the program has no writer for their files";
    EXPECT_EQ(refusal, object.saveRefusal());
    // The different ways to save, run one after the other on the same object. The checks after
    // each one also prove that the object is unchanged for the next.
    struct Save {
        const char* what;
        std::function<int()> save;
    } saves[] = {
        {"SaveAs its own file", [&] { return object.SaveAs(own); }},
        {"SaveAs another file", [&] { return object.SaveAs(other); }},
        {"SaveAs a new file", [&] { return object.SaveAs(dir / "new.marker"); }},
        {"save", [&] { return object.save(""); }},
        {"SaveObject", [&] { return object.SaveObject(object.GetId(), other); }},
    };
    for (const Save& s : saves) {
        caught.clear();
        EXPECT_EQ(1, s.save()) << s.what;
        EXPECT_NE(std::string::npos, caught.errors.find(refusal)) << s.what << ": " << caught.errors;
        EXPECT_EQ(original, read(own)) << s.what;
        EXPECT_EQ(original, read(other)) << s.what;
        EXPECT_FALSE(fs::exists(dir / "new.marker")) << s.what;
        EXPECT_EQ(own, object.GetFilename()) << s.what << ": the object keeps its file";
        EXPECT_TRUE(object.wasEdited()) << s.what;
    }

    // Among the children of a collection, the others are still saved.
    ObjectCollection collection(1, 0);
    // The children are allocated with new and handed to the collection, which is why the test does
    // not delete them.
    auto* readOnly = new ReadOnlyMarker;
    readOnly->SetFilename(own);
    auto* keyword = new Marker;
    keyword->SetFilename(dir / "kept.marker");
    // Added ahead of the marker that can be saved, so its refusal must not end the pass over the
    // children.
    collection.AddObject(readOnly, 1);
    collection.AddObject(keyword, 1);
    readOnly->setEditedFlag(1);
    keyword->setEditedFlag(1);
    collection.SaveEditedObjects();
    EXPECT_EQ(original, read(own));
    EXPECT_EQ(0u, read(dir / "kept.marker").find("BEGIN MARKER 1.0\n"));
    EXPECT_FALSE(keyword->wasEdited());
    EXPECT_TRUE(readOnly->wasEdited());
}

TEST(ObjectRegistry, CreatesByClassNameAndByExtension)
{
    registerTestTypes();
    // The caller owns what the create functions return, hence the unique_ptr. An unknown name
    // gives null.
    std::unique_ptr<Object> byName(Object::createFromClassname("Marker"));
    ASSERT_TRUE(byName);
    EXPECT_EQ("Marker", byName->getClassName());
    EXPECT_EQ(nullptr, Object::createFromClassname("marker")) << "names are case-sensitive";

    // Lookup takes the extension with its leading dot, though the entry stores it without one.
    // Case matters here too.
    std::unique_ptr<Object> byExtension(Object::createFromExtension(".marker"));
    ASSERT_TRUE(dynamic_cast<Marker*>(byExtension.get()));
    EXPECT_EQ(nullptr, Object::createFromExtension("marker"));
    EXPECT_EQ(nullptr, Object::createFromExtension(".MARKER"));

    // An alias makes the target's type and tells it the name asked for.
    std::unique_ptr<Object> buoy(Object::createFromClassname("Buoy"));
    ASSERT_TRUE(dynamic_cast<Marker*>(buoy.get()));
    EXPECT_EQ("Buoy", static_cast<Marker*>(buoy.get())->askedAs);
    EXPECT_EQ("Marker", Object::getRegistryEntry("Buoy")->aliasTarget);
    EXPECT_EQ("marker", Object::getRegistryEntry("Buoy")->extension) << "copied when not given";
    EXPECT_EQ("", Object::getRegistryEntry("Beacon")->extension);
    // The Buoy alias carries the same extension, so the result depends on Marker coming earlier in
    // the table.
    EXPECT_EQ(Marker::entry, Object::getRegistryEntryFromExt(".marker")) << "the first match wins";

    // The first type without an extension answers to ".".
    ObjectRegistrationEntry* dot = Object::getRegistryEntryFromExt(".");
    ASSERT_TRUE(dot);
    ObjectRegistrationEntry* firstWithout = nullptr;
    // Works out the expected entry by scanning the table, so the check does not depend on which
    // types were registered before.
    for (int i = 0; i < Object::getObjectRegistrySize() && !firstWithout; ++i)
        if (Object::getObjectRegistry()[i]->extension.empty()) firstWithout = Object::getObjectRegistry()[i];
    EXPECT_EQ(firstWithout, dot);
    std::unique_ptr<Object> collection(Object::createFromClassname("ObjectCollection"));
    ASSERT_TRUE(dynamic_cast<ObjectCollection*>(collection.get()));
    EXPECT_EQ(Object::defaultContextMenu, Object::getRegistryEntry("ObjectCollection")->contextMenu);

    // The table grows in steps of 50.
    int size = Object::getObjectRegistrySize();
    int capacity = ObjectRegistry::getObjectRegistryCapacity();
    EXPECT_EQ(0, capacity % 50);
    EXPECT_GE(capacity, size);
    // Fills the free places and adds one more. With 12 entries and room for 50, i runs from 12 to
    // 50, which adds 39 entries: 51 in all, and the capacity becomes 100.
    for (int i = size; i < capacity + 1; ++i)
        Object::registerObject(("Filler" + std::to_string(i)).c_str(), "", Marker::instantiate, "");
    EXPECT_EQ(capacity + 1, Object::getObjectRegistrySize());
    EXPECT_EQ(capacity + 50, ObjectRegistry::getObjectRegistryCapacity());
    // Entry pointers are kept outside the table, as Marker::entry is, so growth may move the table
    // but not the entries.
    EXPECT_EQ(Marker::entry, Object::getRegistryEntry("Marker")) << "entries survive the growth";
}

} // namespace
