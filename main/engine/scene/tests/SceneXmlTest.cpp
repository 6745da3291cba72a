// Scene XML: the common attributes of Object elements, element runs under
// collections, scene files in XML and netCDF, and the writers.
#include "testsupport/ObjectTestSupport.h"

#include "engine/animation/Animator.h"
#include "engine/event/Neighborhood.h"
#include "engine/model/ObjectHistory.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneTextures.h"
#include "engine/texture/TextureMap.h"
#include "engine/window/Window3D.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/Budget.h"
#include "kyrx/XmlDoc.h"

#include <netcdf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Gives each test a Tcl interpreter, a scratch folder and the one shared texture table in a known
// state. Tests either feed single elements to an object through element(), or write whole scene
// files below dir and read them through SceneFile::LoadXML or a collection's LoadXML, then look at
// the objects made and at the reports caught. The texture table is reached through
// SceneTextures::main() and outlives a test, so it is emptied both before and after.
class SceneXml : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        SceneTextures::main().clear();
        Tcl_Eval(interp, "proc addtexture args {lappend ::calls [list addtexture {*}$args]}\n");
    }
    void TearDown() override
    {
        SceneTextures::main().clear();
        ObjectFixture::TearDown();
    }
    // The first element of a parsed text.
    Object::XmlNode element(const std::string& text)
    {
        // Parses into the member doc, which every call uses anew. Tests therefore hand the
        // returned node straight to a reader and do not keep it across a second call.
        doc.Parse(text);
        return doc.GetFirstNode();
    }
    kyrx::xml::Doc doc;
    // No test passes this scene to SceneFile. RootSettingsAndScale calls ApplySettings with the
    // settings alone and then reads the result from here, so the member has to exist while the
    // settings are applied.
    Scene3D scene;
};

TEST_F(SceneXml, CommonAttributesAreReadInTheirOrder)
{
    // One marker goes through all three loads, so what a load leaves out keeps the value of the
    // load before.
    Marker m;
    ReportCatcher caught;
    EXPECT_EQ(&m, m.LoadXML(element("<Object/>"), dir, kyrx::netcdf::File()));
    EXPECT_EQ(0, m.textureSwitches) << "no attributes change nothing";

    // The attributes are mixed on purpose: a padded upper-case flag, an escaped ampersand, a
    // priority that is no number, and a pathColor that comes without a path. The bad ones must not
    // keep their neighbours from being read.
    m.LoadXML(element("<Object usetexture='YES ' label='buoy &amp; co' texture='sea' transparency='2' "
                      "local_origin='1 2 3' spheroid='on' spheroidx='4' wireframe='t' priority='oops' "
                      "respondToClick='true' respondToPress='true' pathColor='1 0 0'>"
                      "<File>a.bin</File><Other/><File>b.bin</File><File>c.bin</File></Object>"),
              dir, kyrx::netcdf::File());
    std::string messages = caught.errors;
    EXPECT_EQ(1, m.textureSwitches) << "YES with a trailing blank is true";
    EXPECT_EQ(0u, m.GetLabel().find("buoy")) << m.GetLabel();
    EXPECT_EQ("sea", m.getSurroundings().getPendingTextureName());
    EXPECT_EQ(2, m.getTransparencyLevel());
    EXPECT_DOUBLE_EQ(2.0, m.GetPosition(1));
    EXPECT_TRUE(m.asWireframe());
    EXPECT_NE(std::string::npos, messages.find("priority=\"oops\" is not a number")) << messages;
    EXPECT_EQ(0.0f, m.getPriority()) << "a bad number is skipped";
    EXPECT_TRUE(m.getRespondToPress());
    // The low two bits of the pick mask follow the order of the attributes: respondToClick is read
    // first, and respondToPress after it leaves bit 0x2 set and bit 0x1 clear.
    EXPECT_EQ(0x2, m.getPickMask() & 0x3) << "click then press: press picking only";
    EXPECT_EQ(nullptr, m.getHistory()) << "pathColor without a true path does nothing";
    // Three File elements count and the Other between them is passed over. Their relative names
    // are joined to the folder handed to LoadXML and keep the order of the text, a.bin first and
    // c.bin last.
    ASSERT_EQ(3u, m.getFeed().getReplayFiles().size());
    EXPECT_EQ(dir / "a.bin", m.getFeed().getReplayFiles().front());
    EXPECT_EQ(dir / "c.bin", m.getFeed().getReplayFiles().back());

    // This time path='1' comes with the colours, so a history exists to take them. A colour may
    // give fewer than three numbers: '0.5' sets red and leaves green at 1.
    m.LoadXML(element("<Object usetexture='no' path='1' pathColor='0.5' pathHighLightColor='0 0.25'/>"), dir,
              kyrx::netcdf::File());
    ASSERT_NE(nullptr, m.getHistory());
    EXPECT_TRUE(m.getHistory()->isVisible());
    EXPECT_FLOAT_EQ(0.5f, m.getHistory()->getColor()[0]);
    EXPECT_FLOAT_EQ(1.0f, m.getHistory()->getColor()[1]);
    // The highlight colour starts from what pathColor left.
    EXPECT_FLOAT_EQ(0.0f, m.getHistory()->getHighlightColor()[0]);
    // The highlight '0 0.25' sets red and green; blue is not given and stays at the 1 that the
    // path's own colour has.
    EXPECT_FLOAT_EQ(0.25f, m.getHistory()->getHighlightColor()[1]);
    EXPECT_FLOAT_EQ(1.0f, m.getHistory()->getHighlightColor()[2]);
}

TEST_F(SceneXml, FlagsThatAreNeitherTrueNorFalseAreReportedAndReadAsFalse)
{
    // Words read as before: the true ones and the false ones, in any case.
    Marker m;
    // Covers case, surrounding blanks, the short form t and the digit 0, each on a different flag,
    // so one flag's reading cannot hide another's.
    m.LoadXML(element("<Object visible=' NO ' wireframe='On' hud='t' isEditable='0' referable='off'/>"), dir,
              kyrx::netcdf::File());
    EXPECT_FALSE(m.isVisible());
    EXPECT_TRUE(m.asWireframe());
    EXPECT_TRUE(m.getHud());
    EXPECT_FALSE(m.isEditable());
    EXPECT_FALSE(m.isReferable());
    // What the writer writes reads back.
    m.LoadXML(element("<Object visible='true' wireframe='false'/>"), dir, kyrx::netcdf::File());
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(m.asWireframe());

    // Any other word reads as false, as ever, and is reported once; the
    // attributes after it are still read.
    m.LoadXML(element("<Object wireframe='true' isEditable='yes'/>"), dir, kyrx::netcdf::File());
    // By now all four flags checked below are on: visible and wireframe and isEditable from the
    // loads just above, hud from the first one. Finding them off afterwards shows that an odd word
    // sets false and does not merely leave the flag alone.
    ReportCatcher caught;
    m.LoadXML(element("<Object visible='maybe' wireframe='2' hud='yes please' isEditable='10' rt='sometimes' "
                      "label='after'/>"),
              dir, kyrx::netcdf::File());
    EXPECT_FALSE(m.isVisible());
    EXPECT_FALSE(m.asWireframe());
    EXPECT_FALSE(m.getHud());
    EXPECT_FALSE(m.isEditable());
    EXPECT_EQ("after", m.GetLabel());
    // The count must be exactly one for each word, so a flag that is looked at twice while loading
    // must still be reported once. rt has no getter checked here; its message is the evidence that
    // it was read.
    for (const char* word : {"visible=\"maybe\"", "wireframe=\"2\"", "hud=\"yes please\"", "isEditable=\"10\"",
                             "rt=\"sometimes\""})
        EXPECT_EQ(caught.count(std::string("Attribute ") + word + " is neither true nor false; it is read as false"), 1)
            << word << "\n" << caught.errors;
}

TEST_F(SceneXml, WholeNumbersTooLargeForTheirTypeAreRefused)
{
    Marker m;
    // Sets values that differ from each other and are in range, so that the refused load after it
    // can be seen to leave them as they are. This is unlike a bad flag, which is read as false.
    m.LoadXML(element("<Object transparency='3' clutMode='2'/>"), dir, kyrx::netcdf::File());
    ReportCatcher caught;
    m.LoadXML(element("<Object transparency='40000' clutMode='99999999999' label='after'/>"), dir,
              kyrx::netcdf::File());
    // 40000 does not fit a 16-bit number, whose largest value is 32767, and 99999999999 does not
    // fit a 32-bit one, whose largest is 2147483647. Neither is cut down to fit: the old 3 and 2
    // stay, and the label after them is still read.
    EXPECT_EQ(3, m.getTransparencyLevel());
    EXPECT_EQ(2, m.getClutMode());
    EXPECT_EQ("after", m.GetLabel());
    EXPECT_NE(std::string::npos,
              caught.errors.find("Attribute transparency=\"40000\" is not a whole number from -32768 to 32767; ignored"))
        << caught.errors;
    EXPECT_NE(std::string::npos,
              caught.errors.find("Attribute clutMode=\"99999999999\" is not a whole number from -2147483648 to "
                                 "2147483647; ignored"))
        << caught.errors;
}

TEST_F(SceneXml, ChildTakesItsParentsPriority)
{
    ObjectCollection parent(1, 0);
    parent.SetLabel("group");
    parent.setPriority(5);
    Marker m;
    // Sets the parent link directly, without AddObject, since it is the load that must fetch the
    // priority of 5 from the parent.
    m.setParent(&parent);
    m.LoadXML(element("<Object label='x'/>"), dir, kyrx::netcdf::File());
    EXPECT_EQ(5.0f, m.getPriority());
    // Back to 0, the value the marker had before its first load, so the 2 read next can only come
    // from the element. An explicit priority wins over the parent's 5.
    m.setPriority(0);
    m.LoadXML(element("<Object priority='2'/>"), dir, kyrx::netcdf::File());
    EXPECT_EQ(2.0f, m.getPriority());
    // Both objects are locals of this test, so the link between them is undone before either is
    // destroyed.
    parent.detachChild(&m);
}

TEST_F(SceneXml, ElementRunBuildsCollectionsAndLoadsFiles)
{
    // Each marker file has a different first coordinate, 1, 2 or 3, so the position of a loaded
    // object tells which file it was read from.
    write("a.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 1 0 0\n");
    boost::filesystem::create_directories(dir / "sub");
    write("sub/b.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 2 0 0\n");
    write("abs.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 3 0 0\n");
    write("nested.kyx", "<KY><Object filename='a.marker' label='n1'/><Object filename='a.marker'/></KY>");
    // Mixes what a run of elements may hold: loose text and an unknown element to be skipped, a
    // collection with children, an absolute file name, a nested scene, a file name without
    // extension and a type that does not exist. The last two make no object.
    const std::string scene = "<?xml version='1.0'?><KY>text<Unknown/>"
                              "<Collection label='harbour' priority='3'>"
                              "  <Object filename='a.marker' label='first'/>"
                              "  <Object type='.marker' label='made'/>"
                              "</Collection>"
                              "<Object filename='" +
        (dir / "abs.marker").string() +
        "' label='absolute'/>"
        "<Object filename='nested.kyx' label='last_of_nested'/>"
        "<Object filename='noextension'/>"
        "<Object type='NoSuchType'/>"
        "</KY>";
    boost::filesystem::path file = write("s.kyx", scene);

    ObjectCollection root(1, 0);
    root.SetLabel("Object");
    root.publish(0);
    // Drops the calls recorded while the root itself was published, so the order checked at the
    // end is that of the load alone.
    clearCalls();
    ReportCatcher caught;
    Object* last = root.LoadXML(file);
    std::string messages = caught.errors;
    // The return value speaks for the last Object element alone. Here it is null although four
    // objects were made before it, so a null return does not mean that nothing was loaded.
    EXPECT_EQ(nullptr, last) << "the run's last Object element made nothing";
    EXPECT_NE(std::string::npos, messages.find("Error creating object of type NoSuchType")) << messages;

    // Reset gives nonzero for an empty collection and otherwise stands on the first child, hence
    // the count starts at 1 and grows with each successful Next. The four are harbour, absolute,
    // n1 and last_of_nested; the children of harbour belong to harbour and are not counted.
    ASSERT_EQ(4, [&] {
        if (root.Reset()) return 0;
        int n = 1;
        while (root.Next()) ++n;
        return n;
    }()) << "collection, absolute, and the nested file's two objects";
    ObjectCollection* harbour = dynamic_cast<ObjectCollection*>(root.GetObjectPtr("harbour"));
    ASSERT_NE(nullptr, harbour);
    EXPECT_EQ(3.0f, harbour->getPriority());
    ASSERT_NE(nullptr, harbour->GetObjectPtr("first"));
    EXPECT_DOUBLE_EQ(1.0, harbour->GetObjectPtr("first")->GetPosition(0));
    ASSERT_NE(nullptr, harbour->GetObjectPtr("made")) << "a type with a dot is an extension";
    EXPECT_EQ(3.0f, harbour->GetObjectPtr("made")->getPriority()) << "children take the collection's priority";
    ASSERT_NE(nullptr, root.GetObjectPtr("absolute"));
    EXPECT_DOUBLE_EQ(3.0, root.GetObjectPtr("absolute")->GetPosition(0));
    EXPECT_NE(nullptr, root.GetObjectPtr("n1"));
    // The nested file's second object has no label of its own. The element that includes the file
    // gives its label to the last object made there and leaves n1 with the name it had.
    EXPECT_NE(nullptr, root.GetObjectPtr("last_of_nested")) << "the attributes land on the nested file's last";

    // The collection is announced before its children.
    std::string announced = calls();
    size_t collection = announced.find("harbour ObjectCollection");
    size_t child = announced.find("first Marker");
    ASSERT_NE(std::string::npos, collection) << announced;
    ASSERT_NE(std::string::npos, child) << announced;
    // Compares where the two announcements stand in the recorded calls: a child announced first
    // would name a parent that listeners have not heard of yet.
    EXPECT_LT(collection, child);
}

TEST_F(SceneXml, PlainCollectionTypeReadsItsOwnChildren)
{
    write("a.marker", "BEGIN MARKER 1.0\n");
    boost::filesystem::path file =
        write("t.kyx", "<KY><Object type='ObjectCollection' label='box'><Object filename='a.marker' "
                       "label='inside'/></Object></KY>");
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    Object* last = root.LoadXML(file);
    // The run returns the box and not the marker inside it: children are read by the collection,
    // and the outer run goes on counting its own elements.
    ObjectCollection* box = dynamic_cast<ObjectCollection*>(last);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("box", box->GetLabel());
    EXPECT_NE(nullptr, box->GetObjectPtr("inside"));
}

TEST_F(SceneXml, PressTwoResponseOfTheElementOutlivesBeingAdded)
{
    write("a.marker", "BEGIN MARKER 1.0\n");
    // Three ways of making an object, by file, by type and as a collection, each switch the
    // response on. The other three switch it off, give an odd word, or do not mention it, and must
    // all end up off.
    boost::filesystem::path file =
        write("p.kyx", "<KY><Object filename='a.marker' label='file' respondToPress2='true'/>"
                       "<Object type='.marker' label='made' respondToPress2='1'/>"
                       "<Object type='ObjectCollection' label='box' respondToPress2='yes'/>"
                       "<Object type='.marker' label='off' respondToPress2='false'/>"
                       "<Object type='.marker' label='odd' respondToPress2='maybe'/>"
                       "<Object type='.marker' label='unsaid'/></KY>");
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    root.LoadXML(file);
    // Of the six elements, just the one that says 'maybe' is reported; yes, 1, true and false pass
    // without a word.
    EXPECT_EQ(caught.count("respondToPress2"), 1) << "an odd word is told once\n" << caught.errors;
    for (const char* label : {"file", "made", "box", "off", "odd", "unsaid"}) {
        Object* object = root.GetObjectPtr(label);
        ASSERT_NE(nullptr, object) << label;
        const std::string l = label;
        const bool on = l != "off" && l != "odd" && l != "unsaid";
        EXPECT_EQ(on ? 1 : 0, object->getRespondToPress2()) << label;
        // The pick mask has to agree with the flag: bit 32 is set exactly where the response is
        // on. Both are read after the load, when the objects are already children of root.
        EXPECT_EQ(on ? 32 : 0, object->getPickMask() & 32) << label;
    }
}

TEST_F(SceneXml, SavedSceneLoadsBackWithAwkwardNames)
{
    // Holds a quote, an ampersand and both angle brackets, the characters that would end an
    // attribute or start markup if they were written unescaped. The marker's file name below
    // carries some of them too.
    const std::string awkward = "q\"uote & <angle>";
    boost::filesystem::path markerFile = write("m & <1>.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 4 5 6\n");
    write("tex.clut", "clut1.0\n0 0 0 0\n1 255 255 255\ndone\n");

    ObjectCollection root(1, 0);
    Marker* plain = new Marker;
    plain->SetFilename(markerFile);
    ASSERT_EQ(0, plain->Load());
    plain->SetLabel(awkward);
    root.AddObject(plain, 0);
    ObjectCollection* group = new ObjectCollection(1, 0);
    group->SetLabel("group");
    Marker* inner = new Marker;
    // The inner marker gets a file name but is not loaded, so its element is written from the name
    // alone, while the plain one was read first.
    inner->SetFilename(markerFile);
    inner->SetLabel("inner");
    group->AddObject(inner, 0);
    root.AddObject(group, 0);

    SceneTextures& textures = SceneTextures::main();
    boost::shared_ptr<TextureMap> texture = textures.LoadTexture(dir / "tex.clut", interp);
    ASSERT_TRUE(texture);
    // The label is set before the texture is added and given to the marker, because the scene
    // refers to the texture by this label.
    texture->SetLabel(awkward);
    ASSERT_EQ(0, textures.AddTexture(texture));
    textures.SetDefaultSlotContent(texture);
    plain->SetCustomTexture(texture);

    boost::filesystem::path saved = dir / "saved.kyx";
    ASSERT_TRUE(SceneFile::SaveScene(interp, saved, "", &root));
    std::string text = read(saved);
    EXPECT_NE(std::string::npos, text.find("label=\"q&quot;uote &amp; &lt;angle&gt;\"")) << text;
    EXPECT_NE(std::string::npos, text.find("default=\"true\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<Collection label=\"group\" >")) << text;

    // Read back into an empty scene.
    textures.clear();
    ObjectCollection again(1, 0);
    {
        ReportCatcher quiet;
        EXPECT_TRUE(SceneFile::LoadXML(saved, interp, &again));
    }
    ASSERT_EQ(1, textures.GetTextureCount());
    EXPECT_EQ(awkward, textures.GetTexturePtr(0)->GetLabel());
    EXPECT_TRUE(textures.isDefault(textures.GetTexturePtr(0)));
    // Asks the saved object for its label instead of using the constant, so the lookup holds for
    // whatever label the object carried when it was written.
    Object* back = again.GetObjectPtr(plain->GetLabel());
    ASSERT_NE(nullptr, back) << "label " << plain->GetLabel();
    EXPECT_EQ(markerFile, back->GetFilename());
    EXPECT_DOUBLE_EQ(5.0, back->GetPosition(1));
    // After loading, the texture is still just a name on the object. It is put on the object at a
    // later idle, which TextureScriptAndAnimatorElements checks.
    EXPECT_EQ(awkward, back->getSurroundings().getPendingTextureName());
    ObjectCollection* groupBack = dynamic_cast<ObjectCollection*>(again.GetObjectPtr("group"));
    ASSERT_NE(nullptr, groupBack);
    EXPECT_NE(nullptr, groupBack->GetObjectPtr("inner"));
}

TEST_F(SceneXml, SavedScenesReloadTheirFilesWhateverTheFolderGiven)
{
    // Objects and textures loaded by their full names keep them in every
    // saved scene given a folder; a relative name goes below the folder
    // given. Without a folder, the files beside the scene file or below it
    // are named relative to it.
    boost::filesystem::create_directories(dir / "data");
    const boost::filesystem::path markerFile = write("data/m.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 4 5 6\n");
    const boost::filesystem::path clutFile = write("data/tex.clut", "clut1.0\n0 0 0 0\n1 255 255 255\ndone\n");
    ASSERT_TRUE(markerFile.is_absolute());
    SceneTextures& textures = SceneTextures::main();
    // An absolute folder, a relative one and none. The first two are not created, since they serve
    // to build names and nothing is written there.
    const std::string folders[] = {(dir / "elsewhere").string(), "rel/sub", ""};
    int n = 0;
    for (const std::string& folder : folders) {
        textures.clear();
        ObjectCollection root(1, 0);
        Marker* marker = new Marker;
        marker->SetFilename(markerFile);
        ASSERT_EQ(0, marker->Load()) << folder;
        marker->SetLabel("m");
        root.AddObject(marker, 0);
        boost::shared_ptr<TextureMap> texture = textures.LoadTexture(clutFile, interp);
        ASSERT_TRUE(texture) << folder;
        texture->SetLabel("sea");
        textures.AddTexture(texture);
        marker->SetCustomTexture(texture);

        // Each round writes a scene file of its own beside the data folder, which is why the names
        // without a folder are expected as data/m.marker and data/tex.clut.
        const boost::filesystem::path saved = dir / ("saved" + std::to_string(n++) + ".kyx");
        ASSERT_TRUE(SceneFile::SaveScene(interp, saved, folder, &root)) << folder;
        const std::string text = read(saved);
        const std::string markerName = folder.empty() ? "data/m.marker" : markerFile.string();
        const std::string clutName = folder.empty() ? "data/tex.clut" : clutFile.string();
        EXPECT_NE(text.find("filename=\"" + markerName + "\""), std::string::npos) << folder << "\n"
                                                                                   << text;
        EXPECT_NE(text.find("filename=\"" + clutName + "\""), std::string::npos) << folder << "\n"
                                                                                 << text;

        textures.clear();
        ObjectCollection again(1, 0);
        ReportCatcher caught;
        EXPECT_TRUE(SceneFile::LoadXML(saved, interp, &again)) << folder;
        const std::string errors = caught.errors;
        // The notice naming the file being loaded goes through the same channel as errors.
        // Comparing the whole text shows that the marker file is read once and that nothing else
        // was said, not even about the texture.
        EXPECT_EQ(errors, markerFile.string() + "\n") << folder << ": the scene names only the file it loads";
        Object* back = again.GetObjectPtr("m");
        ASSERT_NE(back, nullptr) << folder;
        EXPECT_EQ(back->GetFilename(), markerFile) << folder;
        EXPECT_DOUBLE_EQ(back->GetPosition(1), 5.0) << folder;
        ASSERT_EQ(textures.GetTextureCount(), 1) << folder;
        EXPECT_EQ(textures.GetTexturePtr(0)->GetFilename(), clutFile) << folder;
        EXPECT_EQ(textures.GetTexturePtr(0)->GetLabel(), "sea") << folder;
    }

    struct Name {
        const char* dir;
        const char* name;
        const char* saved;
    };
    // A full name comes back unchanged whatever the folder; a relative name is joined to the
    // folder, so 'sub/g.tarn' under 'rel' gives 'rel/sub/g.tarn'.
    const Name names[] = {
        {"/a/b", "/a/b/g.tarn", "/a/b/g.tarn"},
        {"rel", "/a/b/g.tarn", "/a/b/g.tarn"},
        {"", "/a/b/g.tarn", "/a/b/g.tarn"},
        {"/a/b", "g.tarn", "/a/b/g.tarn"},
        {"rel", "sub/g.tarn", "rel/sub/g.tarn"},
    };
    for (const Name& c : names)
        EXPECT_EQ(SceneFile::SavedName(c.dir, c.name).string(), c.saved) << c.dir << " " << c.name;
    // Without a folder and with no scene file being written (a scene built
    // through Tcl), a name of the working folder is written in full; while
    // a scene file is written, the names of files in its folder or below
    // are relative to that folder and the others are full.
    const boost::filesystem::path here = boost::filesystem::current_path();
    EXPECT_EQ(SceneFile::SavedName("", "g.tarn"), here / "g.tarn");
    {
        // While this guard lives, names are made relative to the folder of the scene file given to
        // it, /a/b. The end of the block ends that, and the check after the block relies on it.
        const SceneFilePaths::Writing writing("/a/b/scene.kyx");
        // Dots are resolved before comparing, so /a/b/./c/../d/g.tarn becomes d/g.tarn. Folders
        // are compared by whole names: /a/bc only begins with the same letters as /a/b and keeps
        // its full name. The folder itself stays full and an empty name stays empty. A folder that
        // is given takes precedence over the scene being written.
        const Name inScene[] = {
            {"", "/a/b/g.tarn", "g.tarn"},
            {"", "/a/b/./c/../d/g.tarn", "d/g.tarn"},
            {"", "/a/g.tarn", "/a/g.tarn"},
            {"", "/a/bc/g.tarn", "/a/bc/g.tarn"},
            {"", "/a/b", "/a/b"},
            {"", "", ""},
            {"rel", "/a/b/g.tarn", "/a/b/g.tarn"},
            {"rel", "g.tarn", "rel/g.tarn"},
        };
        for (const Name& c : inScene)
            EXPECT_EQ(SceneFile::SavedName(c.dir, c.name).string(), c.saved) << c.dir << " " << c.name;
    }
    EXPECT_EQ(SceneFile::SavedName("", "/a/b/g.tarn").string(), "/a/b/g.tarn") << "the scene's folder is forgotten";
}

// A part's name is taken below the scene's folder; one that names no file
// there but one in the working folder (where scenes saved before named
// parts) is that file, by its full name.
TEST_F(SceneXml, PartNamesMissingBelowTheSceneAreTakenFromTheWorkingFolder)
{
    for (const char* folder : {"scene", "work"}) boost::filesystem::create_directories(dir / folder);
    // both.png lies in both folders and old.png in the working folder alone; none.png is not
    // created at all. That yields the cases of the table below.
    for (const char* file : {"scene/both.png", "work/both.png", "work/old.png"}) write(file, "x");
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end, or later tests would resolve relative names against a folder of this one.
    const boost::filesystem::path before = boost::filesystem::current_path();
    boost::filesystem::current_path(dir / "work");
    const std::string scene = (dir / "scene").string(), work = (dir / "work").string();
    struct Name {
        std::string dir;
        std::string name;
        std::string resolved;
    };
    // The scene's folder is tried first, so both.png comes from there. old.png falls back to the
    // working folder under its full name. A file found in neither place keeps the name below the
    // scene, so a later message points there. Full names, and names without a scene folder, come
    // back as they are.
    const Name names[] = {
        {scene, "both.png", scene + "/both.png"},
        {scene, "old.png", work + "/old.png"},
        {scene, "none.png", scene + "/none.png"},
        {"../scene", "both.png", "../scene/both.png"},
        {"../scene", "old.png", work + "/old.png"},
        {"../scene", "none.png", "../scene/none.png"},
        {scene, work + "/none.png", work + "/none.png"},
        {"", "old.png", "old.png"},
    };
    for (const Name& c : names)
        EXPECT_EQ(SceneFile::ResolvePart(c.dir, c.name).string(), c.resolved) << c.dir << " " << c.name;
    boost::filesystem::current_path(before);
}

TEST_F(SceneXml, SaveThatCannotWriteFails)
{
    ObjectCollection root(1, 0);
    {
        ReportCatcher quiet;
        // The folder does not exist, so the file cannot even be opened.
        EXPECT_FALSE(SceneFile::SaveScene(interp, dir / "no" / "such" / "dir.kyx", "", &root));
        // On Linux /dev/full can be opened but refuses every write for lack of space. The save
        // must therefore also notice errors that appear while writing or closing, not just a
        // failed open.
        EXPECT_FALSE(SceneFile::SaveScene(interp, "/dev/full", "", &root));
    }
}

TEST_F(SceneXml, RootSettingsAndScale)
{
    // A scale is a ratio or a plain number: 1:5000 is 1 / 5000 = 0.0002 and 2:4 is 0.5. Zero on
    // either side, a negative number and a word are refused.
    const struct {
        const char* text;
        bool ok;
        double scale;
    } cases[] = {{"1:5000", true, 0.0002}, {"0.5", true, 0.5}, {"2:4", true, 0.5}, {"1:0", false, 0}, {"0:5", false, 0}, {"-1", false, 0}, {"x", false, 0}};
    for (const auto& c : cases) {
        double s = 0;
        EXPECT_EQ(c.ok, SceneFile::ParseScale(c.text, s)) << c.text;
        // When parsing fails, the content of s is not checked, so callers should go by the return
        // value.
        if (c.ok) {
            EXPECT_NEAR(c.scale, s, 1e-9) << c.text;
        }
    }
    ReportCatcher caught;
    // ReadSettings turns the root's attributes into values and flags saying which were given.
    // Nothing reaches the scene until ApplySettings is called with them.
    SceneFile::Settings settings =
        SceneFile::ReadSettings(element("<KY bgcolor='0 0 1' scale='1:5000' spatial_reference='EPSG:32620'/>"));
    EXPECT_TRUE(settings.hasBackground);
    EXPECT_EQ(1.0, settings.background[2]);
    EXPECT_TRUE(settings.hasScale);
    EXPECT_NEAR(0.0002, settings.scale, 1e-9);
    // A colour needs three numbers and '0 1' has two; the scale 1:0 has no value. Each leaves its
    // flag off, so that applying these settings would skip them.
    SceneFile::Settings bad = SceneFile::ReadSettings(element("<KY bgcolor='0 1' scale='1:0'/>"));
    std::string messages = caught.errors;
    EXPECT_FALSE(bad.hasBackground);
    EXPECT_FALSE(bad.hasScale);
    EXPECT_NE(std::string::npos, messages.find("scale \"1:0\"")) << messages;

    // The scene takes the reference only while it has none.
    SceneFile::ApplySettings(settings);
    ASSERT_TRUE(scene.getSpatialReference());
    SceneFile::ApplySettings(SceneFile::ReadSettings(element("<KY spatial_reference='EPSG:32619'/>")));
    // EPSG:32620 is UTM zone 20 north, built here by hand to compare with. The scene must still
    // match it after 32619, zone 19, was applied second.
    kyrx::ogr::SpatialReference zone20;
    zone20.init();
    zone20.SetUTM(20, true);
    EXPECT_TRUE(scene.getSpatialReference().IsSame(zone20));
}

TEST_F(SceneXml, RootScaleReachesTheMainViewAndItsHome)
{
    Window3D window("sceneFileMain");
    ToglWindow* saved = mainWindow;
    // LoadXML is given no view, so the root's scale has to find its window through this global
    // pointer.
    mainWindow = &window;
    boost::filesystem::path file = write("scaled.kyx", "<KY scale='1:5000'><Object type='.marker' label='m'/></KY>");
    ObjectCollection root(1, 0);
    {
        ReportCatcher quiet;
        EXPECT_TRUE(SceneFile::LoadXML(file, interp, &root));
    }
    PosableStateBase* view = window.getPoseInfo();
    ASSERT_NE(nullptr, view);
    // Both masks must give 1 / 5000 = 0.0002. If the scale reached the current pose alone, going
    // home would bring back the old one.
    EXPECT_NEAR(0.0002, view->getScale(PoseMask::CurrentScale), 1e-12);
    EXPECT_NEAR(0.0002, view->getScale(0x40003f), 1e-12);
    // The window is a local of this test, so the global must not point at it once the test ends.
    mainWindow = saved;
}

TEST_F(SceneXml, FilesThatAreNoScenes)
{
    // Three different failures: text that is no XML, well-formed XML with another root, and a
    // proper scene that makes no object.
    boost::filesystem::path junk = write("junk.kyx", "this is not xml <<<");
    boost::filesystem::path rootless = write("rootless.kyx", "<NotKY/>");
    boost::filesystem::path empty = write("empty.kyx", "<KY><Script>set ::ran 1</Script></KY>");
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    EXPECT_FALSE(SceneFile::LoadXML(junk, interp, &root));
    EXPECT_FALSE(SceneFile::LoadXML(rootless, interp, &root));
    // The return value tells whether an object was made, not whether the file was understood. The
    // script inside has been run although the load answers false.
    EXPECT_FALSE(SceneFile::LoadXML(empty, interp, &root)) << "scripts alone give no object";
    std::string messages = caught.errors;
    EXPECT_NE(std::string::npos, messages.find("Not a netCDF or xml file: " + junk.string() + "\n")) << messages;
    EXPECT_NE(std::string::npos, messages.find("KY root not found in xml file: " + rootless.string())) << messages;
    EXPECT_STREQ("1", Tcl_GetVar(interp, "ran", TCL_GLOBAL_ONLY)) << "the script ran all the same";
}

// A script element runs its whole text content: character data and CDATA
// sections in order (a script with < or & is usually written in CDATA).
TEST_F(SceneXml, ScriptsRunTheirWholeTextContent)
{
    // In the third case the character data and the CDATA section join to 'string cat a <b> c',
    // which gives a<b>c. In the fourth the entities are decoded and the remark between them is
    // dropped, leaving <&.
    struct Case {
        const char* element;
        const char* result;
    } const cases[] = {
        {"<Script>set ::said plain</Script>", "plain"},
        {"<Script><![CDATA[if {1 < 2 && 3 > 2} { set ::said cdata }]]></Script>", "cdata"},
        {"<Script>set ::said [string cat a <![CDATA[<b>]]> c]</Script>", "a<b>c"},
        {"<Script>set ::said &lt;<!-- a remark -->&amp;</Script>", "<&"},
    };
    ObjectCollection root(1, 0);
    for (const Case& c : cases) {
        // Every case sets the same variable, so it is removed first; otherwise a script that did
        // not run could pass on the value of the case before.
        Tcl_UnsetVar(interp, "said", TCL_GLOBAL_ONLY);
        const boost::filesystem::path scene = write("script.kyx", std::string("<KY>") + c.element + "</KY>");
        ReportCatcher caught;
        // The result is not checked, because these scenes hold nothing but a script and make no
        // object.
        SceneFile::LoadXML(scene, interp, &root);
        const char* said = Tcl_GetVar(interp, "said", TCL_GLOBAL_ONLY);
        EXPECT_STREQ(c.result, said ? said : "(not set)") << c.element << "\n"
                                                          << caught.errors;
    }
}

TEST_F(SceneXml, ScenesThatIncludeThemselvesOrEachOtherAreReadOnce)
{
    write("a.marker", "BEGIN MARKER 1.0\n");
    // Writes a scene that includes the given file twice, once plainly and once with ./ before it,
    // and then makes one labelled marker. The marker comes after the includes, so finding it shows
    // that a refused include does not stop the rest of the file.
    auto scene = [&](const std::string& name, const std::string& label, const std::string& includes) {
        std::string text = "<KY>";
        for (const char* spelling : {"", "./"})
            text += std::string("<Object filename='") + spelling + includes + "'/>";
        return write(name, text + "<Object filename='a.marker' label='" + label + "'/></KY>");
    };
    auto count = [](ObjectCollection& root) {
        int n = 0;
        if (!root.Reset())
            for (n = 1; root.Next(); ++n) {}
        return n;
    };
    const std::string again = " is already being read; not read again";
    // Itself, under two spellings; through the scene reader, the
    // collection's reader and the scene's loader (.kyn).
    const std::vector<std::pair<std::string, std::string>> selves = {
        {"self.kyx", "scene"}, {"selfc.kyx", "collection"}, {"self.kyn", "scene"}};
    for (const auto& self : selves) {
        boost::filesystem::path file = scene(self.first, "only", self.first);
        // The one object is the file's own marker. Both includes are refused although they are
        // spelled differently, so files are recognised by what they name and not by the text of
        // the name.
        ObjectCollection root(1, 0);
        ReportCatcher caught;
        bool loaded = self.second == "scene" ? SceneFile::LoadXML(file, interp, &root) : root.LoadXML(file) != nullptr;
        EXPECT_TRUE(loaded) << self.first;
        std::string messages = caught.errors;
        EXPECT_EQ(1, count(root)) << self.first;
        EXPECT_NE(std::string::npos, messages.find("Scene file " + file.string() + again)) << messages;
    }
    // Each other.
    {
        scene("a.kyx", "in_a", "b.kyx");
        scene("b.kyx", "in_b", "a.kyx");
        ObjectCollection root(1, 0);
        ReportCatcher caught;
        root.LoadXML(dir / "a.kyx");
        std::string messages = caught.errors;
        EXPECT_NE(nullptr, root.GetObjectPtr("in_a"));
        EXPECT_NE(nullptr, root.GetObjectPtr("in_b"));
        // a.kyx reads b.kyx, finishes it, and reads it again under the other spelling. Both times
        // b's includes of a are refused, since a is still open. That makes 2 markers from b and 1
        // from a: a file is barred only while it is being read, not for the rest of the load.
        EXPECT_EQ(3, count(root)) << "a's marker, and b's once for each of the two spellings";
        EXPECT_NE(std::string::npos, messages.find("Scene file " + (dir / "a.kyx").string() + again)) << messages;
    }
    // A chain of 40 files, each including the next: 32 are read.
    for (int i = 0; i < 40; ++i)
        write("d" + std::to_string(i) + ".kyx", "<KY><Object filename='d" + std::to_string(i + 1) + ".kyx'/><Object filename='a.marker' label='d" + std::to_string(i) + "'/></KY>");
    // Every file of the chain adds one marker, so the count is the number of files read: d0 to d31
    // are 32, and d32 is refused. The refusal costs nothing already read, and d31 still makes its
    // own marker.
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    bool loaded = SceneFile::LoadXML(dir / "d0.kyx", interp, &root);
    EXPECT_TRUE(loaded);
    std::string messages = caught.errors;
    EXPECT_EQ(32, count(root));
    EXPECT_NE(nullptr, root.GetObjectPtr("d31"));
    EXPECT_EQ(nullptr, root.GetObjectPtr("d32"));
    EXPECT_NE(std::string::npos, messages.find("Scene file " + (dir / "d32.kyx").string() + " not read: scene files nest at most 32 deep"))
        << messages;
}

// What the files a scene includes make (their objects and includes) is
// bounded per load: past the limit the rest of the load is not read, with
// one message, and the next load starts afresh. The outermost file's own
// elements do not count.
TEST_F(SceneXml, WhatIncludedScenesMakeIsBoundedPerLoad)
{
    write("a.marker", "BEGIN MARKER 1.0\n");
    const auto elements = [](int n, const std::string& element) {
        std::string text;
        for (int i = 0; i < n; ++i) text += element;
        return text;
    };
    const auto marker = [](const std::string& label) { return "<Object filename='a.marker' label='" + label + "'/>"; };
    // leaf makes ten markers and mid includes leaf five times, which would be 55 elements if
    // nothing stopped it. top has three markers before mid, and two markers and a script after it,
    // to show what happens to the rest of the outer file.
    write("leaf.kyx", "<KY>" + elements(10, marker("leaf")) + "</KY>");
    write("mid.kyx", "<KY>" + elements(5, "<Object filename='leaf.kyx'/>") + "</KY>");
    const boost::filesystem::path top =
        write("top.kyx", "<KY>" + elements(3, marker("own")) + "<Object filename='mid.kyx'/>" +
                             elements(2, marker("after")) + "<Script>set ::scripted 1</Script></KY>");
    const boost::filesystem::path flat = write("flat.kyx", "<KY>" + elements(40, marker("flat")) + "</KY>");
    auto labelled = [](ObjectCollection& root) {
        std::map<std::string, int> n;
        if (!root.Reset())
            for (Object* o = root.GetObjectPtr(); o; o = root.Next()) ++n[o->GetLabel()];
        return n;
    };
    // Each element of an included file draws 100 vertices of the load's.
    kyrx::Budget::LoadVertices().Set(30 * kyrx::Budget::kVerticesPerPiece);
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    Tcl_UnsetVar(interp, "scripted", TCL_GLOBAL_ONLY);
    // The load answers true although it was cut short, because objects were made. Whether
    // something was left out is found in lastCutShort and in the reports.
    EXPECT_TRUE(SceneFile::LoadXML(top, interp, &root));
    // mid's first include and the leaf's ten markers, twice, then the third
    // include and seven markers make 30.
    std::map<std::string, int> made = labelled(root);
    EXPECT_EQ(3, made["own"]);
    // Two full leaves cost 1 + 10 each, which is 22. The third include brings it to 23 and leaves
    // room for 7 more markers, so 10 + 10 + 7 = 27. Including mid is an element of the outermost
    // file and costs nothing.
    EXPECT_EQ(27, made["leaf"]);
    EXPECT_EQ(0, made["after"]);
    // The cut ends the whole load, not just the included file: the outer file's later markers are
    // not made and its script does not run.
    EXPECT_EQ(nullptr, Tcl_GetVar(interp, "scripted", TCL_GLOBAL_ONLY));
    const std::string cut = "100 vertices for an object of the scene files that " + top.string() +
                            " includes do not fit in the 0 left of the 3000 vertices that one load may draw "
                            "(loadVertexBudget); the rest is not read";
    EXPECT_EQ(cut, SceneFilePaths::lastCutShort());
    // The 3000 in the text is 30 pieces of 100 vertices. The second search starts one character
    // after the first find, so it would hit a repeated message.
    const std::size_t at = caught.errors.find(cut + "\n");
    EXPECT_NE(std::string::npos, at) << caught.errors;
    EXPECT_EQ(std::string::npos, caught.errors.find(cut, at + 1)) << "said once: " << caught.errors;
    // A collection told to load the scene answers the same as an error;
    // what it made stays.
    ObjectCollection told(1, 0);
    // Keeps the string alive, since words below holds a pointer into it.
    const std::string topName = top.string();
    const char* words[] = {"loadobject", topName.c_str()};
    Tcl_ResetResult(interp);
    // Unlike SceneFile::LoadXML, the loadobject command turns the cut into a Tcl error with the
    // same text as its result.
    EXPECT_EQ(TCL_ERROR, told.perform(2, words, interp));
    EXPECT_EQ(cut, Tcl_GetStringResult(interp));
    // Again 27, not 0: the second load had its full budget, although the first one had used it up.
    EXPECT_EQ(27, labelled(told)["leaf"]);

    // The outermost file's own elements are not counted; a load that stays
    // within the limit says nothing.
    ObjectCollection other(1, 0);
    caught.clear();
    EXPECT_TRUE(SceneFile::LoadXML(flat, interp, &other));
    // 40 markers are more than the 30 allowed, but they stand in the outermost file, where
    // elements are not counted.
    EXPECT_EQ(40, labelled(other)["flat"]);
    // A load that is not cut short clears the text left by the one before.
    EXPECT_EQ("", SceneFilePaths::lastCutShort());
    EXPECT_EQ(std::string::npos, caught.errors.find("one load may draw")) << caught.errors;
    // The budget is shared by the whole program, so the default is put back for the tests that
    // follow.
    kyrx::Budget::LoadVertices().Set(kyrx::Budget::LoadVertices().Default());
}

TEST_F(SceneXml, SceneInsideANetcdfAttribute)
{
    write("a.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 9 0 0\n");
    // A netCDF file named like an XML scene: the content decides.
    const std::string withScene = (dir / "inside.kyx").string();
    const std::string without = (dir / "plain.kyn").string();
    const std::string broken = (dir / "broken.kyn").string();
    const std::string xml = "<KY><Object filename='a.marker' label='from_nc'/></KY>";
    // The Object element is never closed, so the attribute is there and is text but cannot be
    // parsed.
    const std::string bad = "<KY><Object filename='a.marker'</KY>";
    // Three netCDF files that differ in their global attribute kyx: a good scene, none at all, and
    // broken XML. The good one is named .kyx to show that the extension does not choose the
    // reader.
    for (const std::string& path : {withScene, without, broken}) {
        int id;
        ASSERT_EQ(NC_NOERR, nc_create(path.c_str(), NC_CLOBBER, &id));
        if (path == withScene) nc_put_att_text(id, NC_GLOBAL, "kyx", xml.size(), xml.c_str());
        if (path == broken) nc_put_att_text(id, NC_GLOBAL, "kyx", bad.size(), bad.c_str());
        // A new netCDF file starts in define mode, in which attributes are added; this leaves that
        // mode before the file is closed.
        nc_enddef(id);
        nc_close(id);
    }
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    EXPECT_TRUE(SceneFile::LoadXML(withScene, interp, &root));
    EXPECT_FALSE(SceneFile::LoadXML(without, interp, &root));
    EXPECT_FALSE(SceneFile::LoadXML(broken, interp, &root));
    std::string messages = caught.errors;
    // Broken XML in the attribute is a parse error with its reason, not a
    // missing attribute.
    EXPECT_NE(std::string::npos, messages.find("Error parsing the kyx attribute of netCDF file " + broken + ": "))
        << messages;
    EXPECT_EQ(std::string::npos, messages.find("kyx attribute not found in netCDF file: " + broken)) << messages;
    ASSERT_NE(nullptr, root.GetObjectPtr("from_nc"));
    EXPECT_DOUBLE_EQ(9.0, root.GetObjectPtr("from_nc")->GetPosition(0));
    EXPECT_NE(std::string::npos, messages.find("kyx attribute not found in netCDF file: " + without)) << messages;

    // A netCDF-4 string kyx is the scene's text as a char one is; one of
    // another type (a number) is there: the message says it is no text,
    // not that it is missing, and nothing is loaded from it.
    const struct {
        const char* name;
        const char* attribute;
        bool loads;
    } typed[] = {{"string", "string :kyx = \"<KY><Object filename='a.marker' label='from_string'/></KY>\" ;", true},
                 {"number", ":kyx = 3 ;", false}};
    for (const auto& c : typed) {
        const boost::filesystem::path cdl =
            write(std::string(c.name) + ".cdl", std::string("netcdf x {\ndimensions: n = 1 ;\nvariables: int n(n) ;\n") +
                                                    c.attribute + "\ndata: n = 1 ;\n}\n");
        const boost::filesystem::path kyn = dir / (std::string(c.name) + ".kyn");
        // The -4 option asks ncgen for a netCDF-4 file. ncgen must be on the path, or the
        // assertion below fails. The names are put in single quotes for the shell.
        const std::string command = "ncgen -4 -o '" + kyn.string() + "' '" + cdl.string() + "'";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        caught.clear();
        EXPECT_EQ(c.loads, SceneFile::LoadXML(kyn, interp, &root)) << c.name << ": " << caught.errors;
        messages = caught.errors;
        // The message must be there exactly when the load is expected to fail, so one comparison
        // covers both the string and the number.
        EXPECT_EQ(!c.loads, messages.find("kyx attribute is not text in netCDF file: " + kyn.string()) != std::string::npos)
            << c.name << ": " << messages;
        EXPECT_EQ(std::string::npos, messages.find("not found")) << c.name << ": " << messages;
    }
    EXPECT_NE(nullptr, root.GetObjectPtr("from_string"));

    // A scene file that includes one that is not there says so.
    boost::filesystem::path including = write("including.kyx", "<KY><Object filename='none.kyx'/></KY>");
    // Forgets the earlier reports, since a parse error from the broken file would spoil the check
    // that this load reports none.
    caught.clear();
    root.LoadXML(including);
    messages = caught.errors;
    EXPECT_NE(std::string::npos, messages.find("Scene file " + (dir / "none.kyx").string() + " not found")) << messages;
    EXPECT_EQ(std::string::npos, messages.find("Error parsing")) << messages;

    // A .kyn file that is plain XML is read as XML.
    boost::filesystem::path xmlKyn = write("x.kyn", xml);
    {
        ReportCatcher quiet;
        EXPECT_TRUE(SceneFile::LoadXML(xmlKyn, interp, &root));
    }
}

TEST_F(SceneXml, TextureScriptAndAnimatorElements)
{
    write("t.clut", "clut1.0\n0 0 0 0\n1 255 255 255\ndone\n");
    // Records whether kySourceFile is set while the file is being sourced. The text of the same
    // Script element then copies that into ::after, so ::after is 1 only if the file ran first and
    // with the variable set.
    write("s.tcl", "set ::sourced [info exists ::kySourceFile]\n");
    boost::filesystem::path file = write(
        "e.kyx", "<KY><Texture/><Texture filename='t.clut' label='sea' default='no'/>"
                 "<Texture filename='missing.clut'/><Script filename='s.tcl'>set ::after $::sourced</Script>"
                 "<Animator/><Animator type='Foo'/><Object type='.marker' label='o' texture='sea'/></KY>");
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    EXPECT_TRUE(SceneFile::LoadXML(file, interp, &root));
    std::string messages = caught.errors;
    EXPECT_NE(std::string::npos, messages.find("XML texture support still under construction...\n"));
    // The animators' messages name the file and the element's line.
    EXPECT_NE(std::string::npos,
              messages.find("No animator type given in XML Animator tag! (line 1 of " + file.string() + ")\n"))
        << messages;
    EXPECT_NE(std::string::npos,
              messages.find("Invalid Animator type Foo in XML file. (line 1 of " + file.string() + ")\n"))
        << messages;
    SceneTextures& textures = SceneTextures::main();
    // Three Texture elements leave one texture: the one without a file name and the one whose file
    // is missing add nothing and do not stop the load.
    ASSERT_EQ(1, textures.GetTextureCount());
    EXPECT_TRUE(textures.isDefault(textures.GetTexturePtr("sea"))) << "default whatever its value";
    EXPECT_STREQ((dir / "s.tcl").string().c_str(), Tcl_GetVar(interp, "kySourceFile", TCL_GLOBAL_ONLY));
    EXPECT_STREQ("1", Tcl_GetVar(interp, "after", TCL_GLOBAL_ONLY)) << "the file first, then the text";
    EXPECT_NE(std::string::npos, calls().find("addtexture")) << calls();

    // The pending texture name is applied at the next idle.
    Object* o = root.GetObjectPtr("o");
    ASSERT_NE(nullptr, o);
    // Names the base class, so its idle step runs and an override in the object's own class does
    // not. This is the step that looks up the pending texture name.
    o->Object::Idle(0);
    EXPECT_EQ(textures.GetTexturePtr("sea"), o->GetCustomTexture());
    // The name is cleared once it has been applied, so the next idle has nothing left to look up.
    EXPECT_EQ("", o->getSurroundings().getPendingTextureName());
}

TEST_F(SceneXml, WriteToSceneLinesAreLiteral)
{
    // WriteToScene gets no channel from the test; it writes to the one in the Tcl variable
    // outfile, so this has to be opened first. The braces keep Tcl from substituting in the path.
    Tcl_Eval(interp, ("set outfile [open {" + (dir / "built.kyx").string() + "} w]").c_str());
    ObjectCollection root(1, 0);
    Marker* a = new Marker;
    a->SetFilename(dir / "a.marker");
    // A label that Tcl would take for a variable and a command. If the line were substituted when
    // written, the exit would end the test program.
    a->SetLabel("$x[exit]");
    // The render level is written as transparency=\"2\". The second marker keeps its level
    // untouched and its line has no such attribute.
    a->setRenderLevel(2);
    root.AddObject(a, 0);
    Marker* b = new Marker;
    b->SetFilename(dir / "b.marker");
    b->SetLabel("b");
    root.AddObject(b, 0);
    {
        ReportCatcher quiet;
        root.WriteToScene("");
    }
    // Closing flushes the channel; without it the file read next could lack its last lines.
    Tcl_Eval(interp, "close $outfile");
    std::string text = read(dir / "built.kyx");
    EXPECT_NE(std::string::npos, text.find("\t<Object filename=\"" + (dir / "a.marker").string() + "\" label=\"$x[exit]\" texture=\"default\" local_origin=\"0 0 0\" transparency=\"2\"/>\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("label=\"b\" texture=\"default\" local_origin=\"0 0 0\"/>\n")) << text;
}

// A type that reads a format of its own and has no writer for it.
class ReadOnlyMarker : public Marker {
public:
    // Makes a save be refused by the type itself, as opposed to one that is tried and fails on the
    // disk.
    bool writesOwnFormat() const override { return false; }
};

// A built scene names only files that bring their objects back: a child
// whose save was refused is named by the file it was read from, which the
// refusal left alone; a child whose save failed is left out and reported; a
// child without a file whose type cannot write one is written as its scene
// element.
TEST_F(SceneXml, WriteToSceneNamesOnlyFilesThatLoadBack)
{
    const std::string marker = "BEGIN MARKER 1.0\nLOCAL_ORIGIN 1 2 3\n";
    ObjectCollection built(1, 0);
    // The five cases are: unchanged with a file, changed but of a type that cannot save, without a
    // file, changed with a folder that does not exist, and changed with a file that can be
    // written.
    struct Child {
        Object* object;
        const char* label;
        boost::filesystem::path file;
        bool edited;
    } children[] = {
        {new ReadOnlyMarker, "kept", write("kept.marker", marker), false},
        {new ReadOnlyMarker, "edited", write("edited.marker", marker), true},
        {new ReadOnlyMarker, "fileless", "", false},
        {new Marker, "unwritable", dir / "no such folder" / "lost.marker", true},
        {new Marker, "saved", dir / "saved.marker", true},
    };
    for (Child& c : children) {
        if (!c.file.empty()) c.object->SetFilename(c.file);
        // An object of a file there is read from it.
        if (boost::filesystem::exists(c.file)) {
            // Just kept and edited have a file on disk at this point; the files of unwritable and
            // saved would first come into being through the save.
            ASSERT_EQ(0, c.object->Load()) << c.label;
        }
        c.object->SetLabel(c.label);
        built.AddObject(c.object, 0);
        // The flag is set last, so that loading, labelling and adding cannot alter it. The cast
        // holds because each object in the table is a Marker or derived from it.
        if (c.edited) static_cast<Marker*>(c.object)->setEditedFlag(1);
    }
    Tcl_Eval(interp, ("set outfile [open {" + (dir / "built.kyx").string() + "} w]").c_str());
    ReportCatcher caught;
    built.WriteToScene("");
    Tcl_Eval(interp, "close $outfile");
    const std::string lines = read(dir / "built.kyx");
    for (const char* label : {"kept", "edited", "saved", "fileless"})
        EXPECT_NE(std::string::npos, lines.find("label=\"" + std::string(label) + "\"")) << label << "\n" << lines;
    // The element names the type Marker although the class here is ReadOnlyMarker, so it can be
    // read back as a plain Marker.
    EXPECT_NE(std::string::npos, lines.find("\t<Object type=\"Marker\" label=\"fileless\" />\n")) << lines;
    for (const char* label : {"unwritable"}) {
        EXPECT_EQ(std::string::npos, lines.find("label=\"" + std::string(label) + "\"")) << label << "\n" << lines;
        // An object left out of the scene must not vanish silently: the report gives its label and
        // its type.
        EXPECT_NE(std::string::npos, caught.errors.find("lacks " + std::string(label) + " (Marker)")) << caught.errors;
    }
    EXPECT_NE(std::string::npos, caught.errors.find("Marker objects cannot be saved")) << caught.errors;
    EXPECT_EQ(marker, read(dir / "edited.marker")) << "the refused save left the file alone";

    // The scene loads back every object it names.
    write("scene.kyx", "<?xml version=\"1.0\"?>\n<KY>\n" + lines + "</KY>\n");
    // The lines go into a fresh collection, so what is found there can only come from the written
    // scene and the files it names.
    ObjectCollection again(1, 0);
    again.LoadXML(dir / "scene.kyx");
    for (const char* label : {"kept", "edited", "saved", "fileless"}) {
        Object* o = again.GetObjectPtr(std::string(label));
        ASSERT_NE(nullptr, o) << label << "\n" << lines << caught.errors;
        // These two are named by the files they were read from, so the origin 1 2 3 shows that
        // those files were really loaded again. saved and fileless never read that origin and are
        // checked for presence alone.
        if (std::string(label) == "kept" || std::string(label) == "edited") {
            EXPECT_EQ(kyrx::Point<double>(1, 2, 3), o->getPosable()->getPosition(PoseMask::CurrentPosition)) << label;
        }
    }
}

} // namespace

TEST_F(SceneXml, AnimatorElementsSaveThePosesTheyHoldNowInWellFormedXml)
{
    // drift holds the faulty cases: an operand that names nothing, an empty one and an effect with
    // a bad letter. two holds a good operand as an attribute and another as an Operand child. The
    // reader takes a repeated operand attribute, which the writer must not produce.
    boost::filesystem::path file = write(
        "a.kyx", "<KY><Object type='.marker' label='walker'/><Object type='.marker' label='way'/>"
                 "<Object type='.marker' label='pace'/>"
                 "<Animator type='VectorAnimator' label='drift' target='walker' operand='nosuch' operand=''"
                 " effect='xyQ' activate='false' speed='kept'/>"
                 "<Animator type='VectorAnimator' label='two' target='walker' operand='way' effect='x'>"
                 "<Operand pose='pace'/></Animator></KY>");
    ObjectCollection root(1, 0);
    ReportCatcher caught;
    EXPECT_TRUE(SceneFile::LoadXML(file, interp, &root));
    std::string messages = caught.errors;
    for (const char* text : {"Error finding operand named nosuch for XML animator.\n",
                             "Error finding operand named  for XML animator.\n",
                             "Error in effect string xyQ for XML animator (choose any combo from xyzhprs).\n"})
        EXPECT_NE(std::string::npos, messages.find(text)) << messages;
    // The animators are not children of root, so they are found by label in the animators'
    // neighborhood. The test deletes them itself at the end.
    auto* drift = dynamic_cast<Animator*>(animatorNeighborhood()->findItem("drift", false));
    auto* two = dynamic_cast<Animator*>(animatorNeighborhood()->findItem("two", false));
    ASSERT_NE(nullptr, drift);
    ASSERT_NE(nullptr, two);
    Object* walker = root.GetObjectPtr("walker");
    ASSERT_NE(nullptr, walker);
    EXPECT_EQ(walker->getPosable(), drift->getResultant());
    EXPECT_FALSE(drift->isActive());
    // The effect is read letter by letter and stops at Q, so x and y remain in force; the element
    // written below says xy accordingly.
    EXPECT_EQ(0x800f00, drift->getChangeMask()) << "what was read before the bad letter";
    EXPECT_EQ(2, drift->getNumOperands()) << "the first empty slot took the first operand";
    ASSERT_EQ(2, two->getNumOperands()) << "the Operand element fills the second slot";
    EXPECT_EQ(root.GetObjectPtr("pace")->getPosable(), two->getOprerand(1));

    // A pose is written by its present address, not by the label the scene was read with, so the
    // expected text is built from the address.
    const std::string walkerPose = walker->getPosable()->getAddress()->getAddress();
    // The empty slots hold no pose and are not written; the second pose is
    // an element, since one element cannot hold an attribute twice.
    EXPECT_EQ("<Animator type=\"VectorAnimator\" label=\"drift\" target=\"" + walkerPose +
                  "\" effect=\"xy\" activate=\"false\" speed=\"kept\" />\n",
              drift->xmlElement());
    const std::string written = two->xmlElement();
    EXPECT_NE(std::string::npos, written.find("operand=\"" + root.GetObjectPtr("way")->getPosable()->getAddress()->getAddress() + "\"")) << written;
    EXPECT_NE(std::string::npos, written.find("<Operand pose=\"" + root.GetObjectPtr("pace")->getPosable()->getAddress()->getAddress() + "\" />")) << written;
    // Looks for a second match one character after the first. The search is case-sensitive and
    // includes the equals sign, so the Operand element does not count as a match.
    EXPECT_EQ(std::string::npos, written.find("operand=", written.find("operand=") + 1)) << written;
    kyrx::xml::Doc check;
    // A parse of the written text by the same XML reader shows that the attributes and the child
    // element nest and close properly.
    EXPECT_NO_THROW(check.Parse(written)) << written;

    // A target that is deleted is named no more.
    root.RemoveObject(walker);
    // The object is taken out of the collection before it is deleted, so root holds no pointer to
    // it. Both animators aim at it and must drop it on their own, without being told by the test.
    delete walker;
    EXPECT_EQ(nullptr, drift->getResultant());
    EXPECT_EQ(std::string::npos, drift->xmlElement().find("target=")) << drift->xmlElement();
    EXPECT_EQ(std::string::npos, two->xmlElement().find("target=")) << two->xmlElement();
    delete drift;
    delete two;
}
