// References: a target found by label and drawn under the reference's own
// frame, the "reference" word and its usage, and targets that would make
// a reference show itself or that are gone.
#include "objects/annotations/Reference.h"
#include "testsupport/TestDrawContext.h"

#include "testsupport/KyTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/XmlDoc.h"
#include "engine/model/ObjectCollection.h"

#include <gtest/gtest.h>

namespace {

class References : public KyFixture {
protected:
    Reference* reference(const std::string& label) { return add<Reference>(label); }
};

} // namespace

TEST_F(References, TheTargetDrawsInTheReferencesFrameAndTheWordChoosesIt)
{
    Teller* model = add<Teller>("model");
    Reference* copy = reference("copy");
    EXPECT_EQ(copy->getTarget(), nullptr);
    copy->DrawLowRes(0.25f, drawnIn(window));
    EXPECT_TRUE(model->details.empty()) << "no target, nothing drawn";

    struct Step {
        const char* script;
        int code;
        const char* answer;
        Object* target;
    } steps[] = {
        {"ky tellObject copy reference model", TCL_OK, "", model},
        {"ky tellObject copy reference", TCL_ERROR, "usage: reference object_label", model},
        {"ky tellObject copy reference model extra", TCL_ERROR, "usage: reference object_label", model},
        {"ky tellObject copy reference nosuch", TCL_OK, "", nullptr},
        {"ky tellObject copy reference model", TCL_OK, "", model},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(run(s.script), s.code) << s.script;
        EXPECT_EQ(result, s.answer) << s.script;
        EXPECT_EQ(copy->getTarget(), s.target) << s.script;
    }
    // The reference draws the target's fast pass with its detail; the
    // refining pass draws it once more at full detail.
    copy->DrawLowRes(0.25f, drawnIn(window));
    ASSERT_EQ(model->details.size(), 1u);
    EXPECT_FLOAT_EQ(model->details[0], 0.25f);
    copy->DrawHighRes(2, drawnIn(window));
    ASSERT_EQ(model->details.size(), 2u);
    EXPECT_FLOAT_EQ(model->details[1], 0.0f);
    EXPECT_TRUE(model->highRes.empty()) << "the target's own refinement is its own";
    // The word is listed with the object's own.
    ASSERT_EQ(run("ky tellObject copy list"), TCL_OK);
    EXPECT_NE(result.find("reference"), std::string::npos) << result;
    EXPECT_NE(result.find("hide"), std::string::npos) << result;

    // A scene element names its target, which comes before it.
    kyrx::xml::Doc doc;
    doc.Parse("<Object type=\"Reference\" reference=\"model\"/>");
    Reference loaded;
    EXPECT_EQ(loaded.LoadXML(doc.GetFirstNode(), dir.path, kyrx::netcdf::File()), &loaded);
    EXPECT_EQ(loaded.getTarget(), model);
    ASSERT_NE(Object::getRegistryEntry("Reference"), nullptr);
    EXPECT_EQ(Object::getRegistryEntry("Reference")->extension, "");
}

TEST_F(References, NoReferenceShowsItselfAndAGoneTargetIsNotDrawn)
{
    Teller* model = add<Teller>("model");
    Reference* a = reference("a");
    Reference* b = reference("b");
    ReportCatcher messages;
    EXPECT_EQ(run("ky tellObject a reference a"), TCL_ERROR);
    EXPECT_EQ(result, "reference: a would show itself");
    EXPECT_EQ(a->getTarget(), nullptr);

    // A collection that holds the reference.
    ObjectCollection* group = new ObjectCollection(1, 0);
    scene->AddObject(group, interp);
    group->SetLabel("group");
    Reference* inner = new Reference;
    group->AddObject(inner, 1);
    EXPECT_FALSE(inner->setTarget("group"));
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(messages.count("it would show itself"), 2) << messages.all();

    // A loop of references ends: a shows b, b shows a.
    ASSERT_EQ(run("ky tellObject a reference b"), TCL_OK);
    ASSERT_EQ(run("ky tellObject b reference model"), TCL_OK);
    a->DrawLowRes(0.5f, drawnIn(window));
    EXPECT_EQ(model->details.size(), 1u) << "a shows b, which shows the model";
    ASSERT_EQ(run("ky tellObject b reference a"), TCL_OK);
    a->DrawLowRes(0.5f, drawnIn(window));
    b->DrawLowRes(0.5f, drawnIn(window));
    EXPECT_EQ(model->details.size(), 1u);

    // A target that is deleted is no longer drawn.
    ASSERT_EQ(run("ky tellObject b reference model"), TCL_OK);
    scene->getRootCollection()->RemoveObject(model);
    delete model;
    EXPECT_EQ(b->getTarget(), nullptr);
    b->DrawLowRes(0.5f, drawnIn(window));
    a->DrawLowRes(0.5f, drawnIn(window));
}
