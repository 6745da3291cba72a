// What objects ask of the main scene goes through ObjectScene: the scene
// installs the answers of its main scene, and without one the objects get
// the "nothing there" answers and carry on.
#include "testsupport/ObjectTestSupport.h"

#include "engine/model/ObjectScene.h"

#include <tcl.h>

#include <string>
#include <vector>

namespace {

class ObjectSceneAnswers : public ObjectFixture {
protected:
    // Clears the interpreter's result first, so result() afterwards shows only what this command
    // left. The first word is the command itself; the object's name is not passed.
    int tell(Object& o, std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        return o.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }
};

// The answers before any scene layer installs its own.
class NoSceneLayer {
public:
    // The body runs once both members exist, so previous already refers to the earlier instance
    // when none replaces it. On the way out the body runs before none is destroyed, so the
    // installed reference does not dangle.
    NoSceneLayer() : previous(ObjectScene::installed()) { ObjectScene::install(&none); }
    ~NoSceneLayer() { ObjectScene::install(&previous); }

private:
    ObjectScene& previous;
    ObjectScene none;
};

TEST_F(ObjectSceneAnswers, WithoutTheSceneLayerObjectsGetNothingAndCarryOn)
{
    Scene3D scene;
    ASSERT_EQ(Scene3D::mainScene, &scene);
    // Declared after the scene, so it is undone first: the scene's own answers are back in place
    // before the scene is destroyed.
    NoSceneLayer defaults;
    EXPECT_FALSE(ObjectScene::installed().present());

    ObjectCollection root(1, 0);
    root.SetLabel("root");
    auto* first = new Marker;
    first->SetFilename(write("m.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 1 2 3\n"));
    root.AddObject(first, 1);
    // Taken before the reload, because the replacement is looked up by this id and first must not
    // be dereferenced afterwards; it is only compared as an address.
    const int id = first->GetId();
    {
        ReportCatcher quiet;
        EXPECT_EQ(tell(*first, {"reload"}), TCL_OK);
    }
    Object* m = root.GetObjectPtr(id);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, first) << "the collection reloads it in place of the scene";
    EXPECT_EQ(m->GetPosition(1), 2.0);
    EXPECT_EQ(tell(*m, {"setTexture", "anything"}), TCL_ERROR);
    EXPECT_EQ(result(), "No texture is labelled anything");
    EXPECT_FALSE(m->setUTMProjection(20, true)) << "no scene to share the reference with";
    EXPECT_EQ(m->GetHUDString().find("Altitude"), std::string::npos) << "no ground below";

    // The elements of a scene file that are not objects are passed over.
    ObjectCollection read(1, 0);
    read.SetLabel("read");
    // The texture and the script stand before the marker, so the load has to get past both to
    // return the marker as its last object.
    const boost::filesystem::path file =
        write("s.kyx", "<KY><Texture filename=\"none.png\"/><Script>set x 1</Script>"
                       "<Object type=\"Marker\" label=\"after\"/></KY>");
    Object* last = read.LoadXML(file);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetLabel(), "after");
    EXPECT_FALSE(scene.getSpatialReference()) << "the scene was never asked";
}

TEST_F(ObjectSceneAnswers, TheSceneAnswersForTheMainSceneWhileThereIsOne)
{
    ASSERT_EQ(Scene3D::mainScene, nullptr);
    EXPECT_FALSE(ObjectScene::installed().present());
    {
        // The inner scope ends the scene's life, so the checks after it see what its destruction
        // leaves installed.
        Scene3D scene;
        ObjectScene& answers = ObjectScene::installed();
        EXPECT_TRUE(answers.present());
        Marker m;
        EXPECT_TRUE(m.setUTMProjection(20, true)) << "the scene takes the object's reference";
        ASSERT_TRUE(answers.spatialReference());
        EXPECT_TRUE(answers.spatialReference().IsSame(scene.getSpatialReference()));
        EXPECT_TRUE(answers.spatialReference().IsSame(m.getSpatialReference()));
    }
    EXPECT_FALSE(ObjectScene::installed().present());
    EXPECT_FALSE(ObjectScene::installed().spatialReference());
    EXPECT_EQ(ObjectScene::installed().groundHeightAt(0, 0), Object::invalidHeight);
}

} // namespace
