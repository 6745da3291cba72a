/*
 * Checks that a collection of objects stays consistent while children are added, announced, swept,
 * reloaded, drawn and destroyed. Markers stand in as children: they record what reaches them,
 * while a Tcl interpreter records the announcements the collection sends out. Most cases build a
 * small tree, change it in one way and then compare the tree, the address list, the recorded calls
 * or the fired events with what should follow. Ownership runs through all of it: a collection
 * deletes the children it holds, Unload only marks a child as garbage, and a child removed by name
 * belongs to the caller again.
 */
#include "testsupport/ObjectTestSupport.h"

#include "kyrx/testsupport/OffscreenContext.h"
#include "kyrx/testsupport/TempFolder.h"
#include "engine/window/Window3D.h"
#include "testsupport/ReportCatcher.h"
#include "testsupport/TestDrawContext.h"

#include <boost/filesystem/operations.hpp>

#include <memory>

namespace {

// Sets the horizontal sides only; height and times stay as the default constructor leaves them.
BBox box(double w, double e, double s, double n)
{
    BBox b;
    b.west = w;
    b.east = e;
    b.south = s;
    b.north = n;
    return b;
}

class Collections : public ObjectFixture {
protected:
    // The marker is owned by nobody until a collection takes it. A test that removes it again by
    // name must delete it or hand it on.
    Marker* marker(const std::string& label)
    {
        auto* m = new Marker;
        m->SetLabel(label);
        return m;
    }
    // A nonzero answer from Reset means there is nothing to walk. The walk uses the collection's
    // own cursor, so it must not be started inside another walk of the same collection.
    std::vector<Object*> children(ObjectCollection& c)
    {
        std::vector<Object*> out;
        if (c.Reset()) return out;
        for (Object* o = c.GetObjectPtr(); o; o = c.Next()) out.push_back(o);
        return out;
    }
    // Clears the interpreter's result first, so that result() shows only what this command left.
    int tell(Object& o, std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        return o.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }
};

TEST_F(Collections, ChildrenArePublishedWithTheirCollection)
{
    Marker first; // the object numbered 0 is the scene's root, published from the start
    ObjectCollection root(1, 0);
    root.SetLabel("root");
    Marker* a = marker("a b");
    // AddObject answers 0 for success and 1 for failure; a null child is refused.
    EXPECT_EQ(1, root.AddObject(nullptr, 1));
    EXPECT_EQ(0, root.AddObject(a, 1));
    EXPECT_EQ(&root, a->getParent());
    // The blank in the label "a b" becomes an underscore, here and in the announcement below.
    EXPECT_EQ(".Objects.root.a_b", a->getAddress()->getAddress()) << "the address moves under the collection";
    EXPECT_EQ("", calls()) << "an unpublished collection announces nothing yet";

    Marker* hidden = marker("hidden");
    // With 0 as the second argument the child is not to be announced: it is marked -1, and the
    // publishing below leaves it out.
    root.AddObject(hidden, 0);
    EXPECT_EQ(-1, hidden->getPublished());

    root.publish(0);
    std::string id = std::to_string(root.GetId());
    // The parent goes out before its child, since the child's announcement names the parent by its
    // id.
    EXPECT_EQ("{addobj end root " + id + " root ObjectCollection} {addobj end " + id + " " +
                  std::to_string(a->GetId()) + " a_b Marker}",
              calls());
    clearCalls();
    Marker* late = marker("[late] {$x}");
    // Once the collection is published, a child added with 1 is announced at once instead of
    // waiting for the next publish.
    root.AddObject(late, 1);
    EXPECT_EQ("{addobj end " + id + " " + std::to_string(late->GetId()) + " {[late]_{$x}} Marker}", calls())
        << "labels reach the procedure as one literal word";
    root.publish(0);
    EXPECT_EQ(1, late->getPublished());
}

TEST_F(Collections, ChildrenGoOutTogetherWhereTheInterfaceTakesThem)
{
    Marker first; // the object numbered 0 is the scene's root, published from the start
    // Defining this procedure is what makes the collection send its children in batches; in the
    // test before, without it, each child went out in an addobj of its own.
    Tcl_Eval(interp, "proc addobjs args {lappend ::calls [list addobjs {*}$args]}");
    ObjectCollection root(1, 0);
    root.SetLabel("root");
    Marker* a = marker("a");
    Marker* b = marker("[b] {$x}");
    // Placed between b and last on purpose: a nested collection has to interrupt its parent's
    // batch. The parent's four children therefore go out as a batch of two, the nested collection,
    // its own batch of one, and a last batch of one.
    auto* nested = new ObjectCollection(1, 0);
    nested->SetLabel("nested");
    Marker* inner = marker("inner");
    Marker* last = marker("last");
    root.AddObject(a, 1);
    root.AddObject(b, 1);
    root.AddObject(nested, 1);
    nested->AddObject(inner, 1);
    root.AddObject(last, 1);
    root.publish(0);
    auto id = [](Object* o) { return std::to_string(o->GetId()); };
    const std::string r = id(&root), n = id(nested);
    // In the children's order: a nested collection's announcement and its
    // own children come after the children before it, and before those after.
    EXPECT_EQ("{addobj end root " + r + " root ObjectCollection} {addobjs " + r + " {" + id(a) + " a Marker " + id(b) +
                  " {[b]_{$x}} Marker} 2} {addobj end " + r + " " + n + " nested ObjectCollection} {addobjs " + n + " {" +
                  id(inner) + " inner Marker} 1} {addobjs " + r + " {" + id(last) + " last Marker} 1}",
              calls());
    // Children sent in a batch must be marked as published just like those sent singly, or the
    // second publish below would announce them again.
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(inner),
                      static_cast<Object*>(last)})
        EXPECT_EQ(1, o->getPublished());
    clearCalls();
    root.publish(0);
    EXPECT_EQ("", calls()) << "what was announced is not announced again";
}

// The children's list goes out as text: each label, whatever it holds,
// reads back as it was, and the count says how many children it holds.
TEST_F(Collections, ChildrenGoOutTogetherWithTheirLabelsAsTheyAre)
{
    Marker first; // the object numbered 0 is the scene's root, published from the start
    // Reads the objects as a flat list of id, label and class in turn and keeps the count and the
    // labels. A label quoted wrongly would break the list or shift the triples after it.
    Tcl_Eval(interp, "proc addobjs {parent objects count} {lappend ::calls [list $count {*}[lmap {id label class} $objects {set label}]]}");
    ObjectCollection root(1, 0);
    root.SetLabel("root");
    // Each label holds something that means something to Tcl: an unbalanced brace, a backslash, a
    // leading hash, nothing at all, a command and a variable, an opening quote.
    const std::vector<std::string> labels = {"a{b", "c}", "x\\y", "#d", "", "[e]$f;", "\"g"}; // a label has no blanks
    for (const std::string& label : labels) root.AddObject(marker(label), 1);
    root.publish(0);
    Tcl_Obj* call = Tcl_GetVar2Ex(interp, "calls", nullptr, TCL_GLOBAL_ONLY);
    ASSERT_NE(call, nullptr);
    Tcl_Obj* last = nullptr;
    int count = 0;
    ASSERT_EQ(TCL_OK, Tcl_ListObjLength(interp, call, &count));
    // The batch is the last call recorded, because the announcement of the collection itself comes
    // before its children.
    ASSERT_EQ(TCL_OK, Tcl_ListObjIndex(interp, call, count - 1, &last));
    std::vector<std::string> words;
    Tcl_Obj** elements = nullptr;
    // The elements are taken out through Tcl's list functions, so the labels are compared as a Tcl
    // script would receive them, not in their quoted form.
    ASSERT_EQ(TCL_OK, Tcl_ListObjGetElements(interp, last, &count, &elements));
    for (int k = 0; k < count; ++k) words.push_back(Tcl_GetString(elements[k]));
    std::vector<std::string> expected{std::to_string(labels.size())};
    expected.insert(expected.end(), labels.begin(), labels.end());
    EXPECT_EQ(expected, words);
}

TEST_F(Collections, SweepingDestroysGarbageAndAnnouncesIt)
{
    CountingScene scene;
    EventRecorder events(globalInputMediator);
    const unsigned changed = Scene3D::sceneChangedEvent();
    ObjectCollection root(1, 0);
    root.SetLabel("root");
    Marker* a = marker("a");
    root.AddObject(a, 1);
    int aliveBefore = Marker::alive;

    // Without a named child, RemoveObject only sweeps out garbage.
    EXPECT_EQ(0, root.RemoveObject(nullptr));
    EXPECT_EQ(0, events.count(changed)) << "nothing to sweep fires nothing";

    a->markSelectable();
    Object::setSelectedObject(a, 0);
    // Kept now because the sweep deletes the marker, and its id is needed for the expected call.
    int id = a->GetId();
    // Only marks the marker as garbage; it stays in the collection, and stays selected, until the
    // sweep destroys it.
    a->Unload();
    clearCalls();
    EXPECT_EQ(0, root.RemoveObject(nullptr));
    EXPECT_EQ(aliveBefore - 1, Marker::alive);
    EXPECT_EQ(nullptr, Object::getSelectedObject());
    EXPECT_EQ("{removeobj " + std::to_string(id) + "}", calls());
    EXPECT_EQ(1, events.count(changed));
    EXPECT_EQ(1, scene.resets) << "an emptied collection resets the scene";
    EXPECT_TRUE(root.IsEmpty());
    EXPECT_EQ(nullptr, getRootAddress()->find(".Objects.root.a"));

    // A named child is handed back alive; garbage goes in the same walk.
    Marker* keep = marker("keep");
    Marker* junk = marker("junk");
    Marker* stay = marker("stay");
    root.AddObject(keep, 1);
    root.AddObject(junk, 1);
    root.AddObject(stay, 1);
    junk->Unload();
    EXPECT_EQ(0, root.RemoveObject(keep));
    // The collection has given the marker up without deleting it, so the test takes ownership
    // here.
    std::unique_ptr<Marker> owned(keep);
    EXPECT_EQ(std::vector<Object*>{stay}, children(root));
    EXPECT_EQ(nullptr, keep->getParent());
    // Two children left in this walk, one handed back and one destroyed, yet it fires a single
    // event. The scene is not reset again because one child remains.
    EXPECT_EQ(2, events.count(changed));
    EXPECT_EQ(1, scene.resets);
}

TEST_F(Collections, NothingDanglesWhenObjectsOrCollectionsGo)
{
    // Created on the heap because the test destroys the whole tree itself further down.
    auto* outer = new ObjectCollection(1, 0);
    outer->SetLabel("outer");
    auto* inner = new ObjectCollection(1, 0);
    inner->SetLabel("inner");
    outer->AddObject(inner, 1);
    Marker* deep = marker("deep");
    inner->AddObject(deep, 1);
    Marker* direct = marker("direct");
    outer->AddObject(direct, 1);
    EXPECT_EQ(deep, getRootAddress()->findItem(".Objects.outer.inner.deep") ? deep : nullptr);

    delete direct;
    EXPECT_EQ(std::vector<Object*>{inner}, children(*outer)) << "a destroyed child leaves its collection";

    // Counted after the direct child is gone, so the one marker that still disappears is the one
    // two levels down.
    int before = Marker::alive;
    {
        ReportCatcher quiet;
        delete outer;
    }
    EXPECT_EQ(before - 1, Marker::alive) << "the collection takes its children with it";
    EXPECT_EQ(nullptr, getRootAddress()->find(".Objects.outer"));
    EXPECT_EQ(0, neighbourhood->getNumChildren());
}

// A collection given times of its own (as its samples come) spans them,
// beside its children's extent and times.
TEST_F(Collections, ItsOwnTimesSpanBesideItsChildren)
{
    ObjectCollection group(1, 0);
    group.expandBBoxTime(300.0);
    // An earlier time after a later one has to widen the range at its start, not replace it.
    group.expandBBoxTime(100.0);
    const BBox own = group.GetBoundingBox();
    EXPECT_EQ(100.0, own.start);
    EXPECT_EQ(300.0, own.end);
    EXPECT_FALSE(own.hasVolume());

    Marker* a = marker("a");
    group.AddObject(a, 1);
    BBox placed = box(0, 2, 0, 1);
    placed.start = 50.0;
    placed.end = 120.0;
    a->setBox(placed);
    // The group's box was worked out once already; marking it stale makes the next call work it
    // out again with the child's new box.
    group.setBBoxStale();
    const BBox both = group.GetBoundingBox();
    EXPECT_EQ(2, both.east);
    EXPECT_EQ(1, both.north);
    // The start comes from the child (50 before 100) and the end from the group's own times (300
    // after 120).
    EXPECT_EQ(50.0, both.start);
    EXPECT_EQ(300.0, both.end);
}

TEST_F(Collections, BoundsHeightsAndIdentifierRequests)
{
    ObjectCollection root(1, 0);
    ObjectCollection* sub = new ObjectCollection(1, 0);
    root.AddObject(sub, 1);
    Marker* a = marker("a");
    Marker* b = marker("b");
    Marker* c = marker("c");
    root.AddObject(a, 1);
    root.AddObject(b, 1);
    sub->AddObject(c, 1);
    a->setBox(box(0, 1, 0, 1));
    b->setBox(box(5, 6, -2, 0));
    c->setBox(box(-3, -2, 0, 1));

    // The west side comes from the marker in the nested collection, the east and south sides from
    // b. Working out the box also clears the stale mark, which the checks below depend on.
    BBox all = root.GetBoundingBox();
    EXPECT_EQ(-3, all.west);
    EXPECT_EQ(6, all.east);
    EXPECT_EQ(-2, all.south);
    EXPECT_EQ(1, all.north);
    EXPECT_FALSE(root.isBBoxStale());
    c->expandBBoxTime(100.0);
    sub->expandBBoxTime(50.0);
    EXPECT_TRUE(root.isBBoxStale()) << "a child's change climbs to the root";

    a->height = 5;
    b->height = 7;
    // The marker added later answers 7, which replaces the 5 of the one before it.
    EXPECT_EQ(7.0f, root.GetHeightAt(0, 0, nullptr, 0)) << "the last height wins";
    a->height = 10;
    b->height = 20;
    // The last argument chooses how several heights become one: 2 takes the mean, here (10 + 20) /
    // 2.
    EXPECT_EQ(15.0f, root.GetHeightNear(0, 0, 1, 2)) << "the mean, the child without height ignored";
    EXPECT_EQ(10.0f, root.GetHeightNear(0, 0, 1, 1));
    EXPECT_EQ(20.0f, root.GetHeightNear(0, 0, 1, 0));
    a->height = b->height = Object::invalidHeight;
    // With no valid height the answer is the invalid mark itself, not a mean over nothing.
    EXPECT_EQ(Object::invalidHeight, root.GetHeightNear(0, 0, 1, 2));

    root.SetInvisible(-1);
    EXPECT_FALSE(root.isVisible());
    // A child's visibility also depends on the collections above it; its own flag is not touched
    // when a parent is hidden.
    EXPECT_FALSE(a->isVisible()) << "a hidden collection hides its children";
    root.SetVisible(-1);
    EXPECT_TRUE(a->isVisible()) << "-1 addresses only the receiver: the child's own flag stayed set";
    root.SetInvisible(c->GetId());
    EXPECT_FALSE(c->isVisible()) << "an id reaches a grandchild";
    EXPECT_TRUE(a->isVisible());

    // A save by id answers for the object it names, however deep.
    kyrx::test::TempFolder dir("kyrx-collection-save");
    {
        ReportCatcher quiet;
        // The folder does not exist, so the file cannot be written and the failure has to come
        // back through the nested collection as 1.
        EXPECT_EQ(1, root.SaveObject(c->GetId(), dir / "no" / "such" / "c.marker")) << "a failed save is no success";
    }
    EXPECT_EQ(0, root.SaveObject(c->GetId(), dir / "c.marker"));
    EXPECT_TRUE(boost::filesystem::exists(dir / "c.marker"));

    EXPECT_EQ(c, root.GetObjectPtr(c->GetId()));
    EXPECT_EQ(b, root.GetObjectPtr("b"));
    EXPECT_EQ(&root, root.GetObjectPtr(root.GetId()));
    EXPECT_EQ(nullptr, root.GetObjectPtr(""));
    EXPECT_EQ(".marker", root.GetExtension(a->GetId()));
    // Unlike GetObjectPtr and SaveObject, which reach the nested marker by its id, this look-up
    // stays on the first level.
    EXPECT_EQ("", root.GetExtension(c->GetId())) << "only direct children";

    std::stringstream html;
    // Hiding b makes its line in the listing say so and offer the command that shows it again.
    b->SetInvisible(-1);
    root.getHtmlInfo(html, 2);
    std::string text = html.str();
    std::string bid = std::to_string(b->GetId());
    EXPECT_NE(std::string::npos, text.find("<h2>ObjectCollection:</h2>"));
    EXPECT_NE(std::string::npos,
              text.find("<a href=\"/object/" + bid + "\">" + bid + ": b</a> hidden <a href=\"/command/ky/tellObject/" +
                        bid + "/show\">show</a><br>"));
}

// Look-ups by identifier (tellObject, deleteobject, hideobject with an
// index) answer what a walk of the whole tree answers, through every change
// the tree goes through.
TEST_F(Collections, IdentifierLookUpsAnswerWhatAWalkOfTheTreeFinds)
{
    CountingScene scene;
    ObjectCollection root(1, 0);
    auto* layer = new ObjectCollection(1, 0);
    auto* inner = new ObjectCollection(1, 0);
    root.AddObject(layer, 1);
    layer->AddObject(inner, 1);
    std::vector<Marker*> markers;
    for (int i = 0; i < 9; ++i) {
        markers.push_back(marker("m" + std::to_string(i)));
        // Spreads the markers over three levels: 0, 3 and 6 in the root, 1, 4 and 7 in the layer,
        // 2, 5 and 8 in the inner collection.
        ObjectCollection& home = i % 3 == 0 ? root : i % 3 == 1 ? *layer : *inner;
        home.AddObject(markers.back(), 1);
    }
    // Five entries come before the markers, so marker i has its id at ids[5 + i]. That copy is
    // what the test uses once a marker has been deleted. No object here has the id 100000, so it
    // must find nothing.
    std::vector<int> ids{-1, root.GetId(), layer->GetId(), inner->GetId(), 100000};
    for (Marker* m : markers) ids.push_back(m->GetId());
    // The reference answer: a plain walk of the tree that uses no look-up by id. Both -1 and the
    // root's own id mean the root, and otherwise the first match counts.
    auto walked = [&root](int id) -> Object* {
        if (id == -1 || id == root.GetId()) return &root;
        Object* found = nullptr;
        auto find = [&](Object* o) {
            if (!found && o->GetId() == id) found = o;
        };
        ObjectVisitor::visit(root, find, ObjectVisitor::Reach::Tree);
        return found;
    };
    // Tries every id, including those of objects already gone, and returns the ones that disagree
    // as text, so a failure names the step and the ids instead of stopping at the first.
    auto unmet = [&](const char* step) {
        std::string text;
        for (int id : ids)
            if (root.GetObjectPtr(id) != walked(id)) text += std::string(step) + ": id " + std::to_string(id) + "\n";
        return text;
    };
    EXPECT_EQ("", unmet("filled"));

    // From here until it is added to the inner collection, the marker belongs to no collection.
    EXPECT_EQ(0, root.RemoveObject(markers[0]));
    EXPECT_EQ("", unmet("taken out by name"));
    inner->AddObject(markers[0], 1);
    EXPECT_EQ("", unmet("moved into another collection"));
    EXPECT_EQ(markers[0], root.GetObjectPtr(markers[0]->GetId()));
    // The marker is now listed by two collections at once. Taking it out of one must not make the
    // root forget it while the other still lists it.
    layer->AddObject(markers[0], 1);
    EXPECT_EQ(0, layer->RemoveObject(markers[0]));
    EXPECT_EQ(markers[0], root.GetObjectPtr(markers[0]->GetId())) << "still listed by the other collection";

    // Garbage is still part of the tree until it is swept, so look-ups and walk have to agree on
    // it before the sweep as well as after.
    markers[4]->Unload();
    markers[5]->Unload();
    EXPECT_EQ("", unmet("marked as garbage"));
    // Started at the root, the sweep must reach marker 4 in the layer and marker 5 one level
    // deeper.
    root.sweepGarbage();
    EXPECT_EQ(nullptr, root.GetObjectPtr(ids[5 + 4]));
    EXPECT_EQ("", unmet("swept"));

    delete markers[7]; // destroyed elsewhere: it leaves its collection
    EXPECT_EQ(nullptr, root.GetObjectPtr(ids[5 + 7]));
    EXPECT_EQ("", unmet("destroyed elsewhere"));

    root.SetInvisible(markers[8]->GetId());
    EXPECT_FALSE(markers[8]->isVisible()) << "the index reaches two levels down";
    root.SetVisible(markers[8]->GetId());
    EXPECT_TRUE(markers[8]->isVisible());
    EXPECT_EQ(".marker", root.GetExtension(markers[3]->GetId()));
    EXPECT_EQ("", root.GetExtension(markers[1]->GetId())) << "only direct children";

    // A reload puts a new object in the old one's place, under its number.
    boost::filesystem::path file = write("i.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 1 1 1\n");
    auto* loaded = new Marker;
    loaded->SetFilename(file);
    ReportCatcher caught;
    ASSERT_EQ(0, loaded->Load());
    layer->AddObject(loaded, 1);
    const int loadedId = loaded->GetId();
    // Added to the list so that the later comparisons cover the reloaded object too.
    ids.push_back(loadedId);
    // The reload replaces the object, so the old pointer is not used after this; the new one is
    // looked up by id.
    EXPECT_EQ(0, layer->ReloadObject(loaded));
    Object* fresh = root.GetObjectPtr(loadedId);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(loadedId, fresh->GetId());
    EXPECT_EQ(layer, fresh->getParent());
    EXPECT_EQ("", unmet("reloaded"));

    // Everything below the inner collection leaves the root's reach with it, though its markers
    // are still alive.
    EXPECT_EQ(0, layer->RemoveObject(inner));
    EXPECT_EQ("", unmet("a nested collection taken out"));
    EXPECT_EQ(nullptr, root.GetObjectPtr(markers[2]->GetId()));
    // Removal handed the inner collection back to the test, which must delete it; its markers go
    // with it.
    delete inner;
    EXPECT_EQ("", unmet("a nested collection destroyed"));
}

TEST_F(Collections, PassesReachEveryLiveChild)
{
    ObjectCollection root(1, 0);
    auto* sub = new ObjectCollection(1, 0);
    root.AddObject(sub, 1);
    Marker* a = marker("a");
    Marker* junk = marker("junk");
    Marker* deep = marker("deep");
    root.AddObject(a, 1);
    root.AddObject(junk, 1);
    sub->AddObject(deep, 1);
    // Still listed by the root, but marked as garbage, so the passes below must skip it.
    junk->Unload();

    root.Idle(12.5);
    root.UseTextures();
    // The recorded lists hold the time exactly once, which also shows that no child is visited
    // twice in a pass.
    EXPECT_EQ(std::vector<double>{12.5}, a->idled);
    EXPECT_EQ(std::vector<double>{12.5}, deep->idled) << "nested collections pass it on";
    EXPECT_TRUE(junk->idled.empty()) << "garbage waits for its sweep";
    EXPECT_EQ(1, a->textureSwitches);
    EXPECT_EQ(0, junk->textureSwitches);
}

TEST_F(Collections, TclWordsMakeAndLoadObjects)
{
    CountingScene scene;
    ObjectCollection root(1, 0);
    root.SetLabel("root");
    EXPECT_EQ(TCL_ERROR, tell(root, {"newobject", "Marker"}));
    EXPECT_EQ("Usage: newobject type label", result());
    // An unknown type gets the same usage message as a missing argument.
    EXPECT_EQ(TCL_ERROR, tell(root, {"newobject", "NoSuchType", "x"}));
    EXPECT_EQ("Usage: newobject type label", result());
    ASSERT_EQ(TCL_OK, tell(root, {"newobject", "Marker", "made"}));
    Object* made = root.GetObjectPtr("made");
    ASSERT_TRUE(made);
    // newobject leaves the new object's id as its result, while loadobject below leaves its
    // address.
    EXPECT_EQ(std::to_string(made->GetId()), result());

    boost::filesystem::path file = write("buoy.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 7 8 9\n");
    {
        ReportCatcher quiet;
        ASSERT_EQ(TCL_OK, tell(root, {"loadobject", file.string().c_str()}));
    }
    // The label comes from the file name. Its dot becomes an underscore, since dots separate the
    // parts of an address.
    EXPECT_EQ(".Objects.root.buoy_marker", result());
    Object* loaded = root.GetObjectPtr("buoy_marker");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(7.0, loaded->GetPosition(0));

    EXPECT_EQ(TCL_ERROR, tell(root, {"loadobject"}));
    EXPECT_EQ("Usage: loadobject filename", result());
    // Set up only after the successful load, so it holds just the reports of the two failing loads
    // that follow.
    ReportCatcher caught;
    EXPECT_EQ(TCL_ERROR, tell(root, {"loadobject", "nothing.here"}));
    EXPECT_EQ("Problem loading nothing.here", result());
    EXPECT_EQ(nullptr, root.LoadObject("noextension"));
    // The scene says in one line when no object results.
    EXPECT_EQ("No object loaded! \"nothing.here\": no object type reads \".here\" files (ky getObjectExtensions lists the endings read)\n"
              "Problem loading noextension\n",
              caught.errors);

    // A word the collection does not handle itself is passed on, and the object's own commands
    // answer it.
    EXPECT_EQ(TCL_OK, tell(root, {"getName"}));
    EXPECT_EQ(".Objects.root", result()) << "other words go to the object";
}

TEST_F(Collections, ReloadRebuildsChildrenInPlace)
{
    CountingScene scene;
    ObjectCollection root(1, 0);
    root.SetLabel("root");
    boost::filesystem::path file = write("r.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 1 1 1\n");
    auto* m = new Marker;
    m->SetFilename(file);
    ReportCatcher caught;
    ASSERT_EQ(0, m->Load());
    root.AddObject(m, 1);
    // Changed after loading, so the new object can have this label only if the reload carries it
    // over.
    m->SetLabel("renamed");
    int id = m->GetId();
    // The file now holds another origin: a position of 3 afterwards proves that the values were
    // read again and not copied from the old object.
    write("r.marker", "BEGIN MARKER 1.0\nLOCAL_ORIGIN 2 3 4\n");
    EXPECT_EQ(0, root.ReloadObject(m));
    std::vector<Object*> now = children(root);
    ASSERT_EQ(1u, now.size());
    // The new object is built while the old one still exists, so the addresses must differ.
    EXPECT_NE(m, now[0]);
    EXPECT_EQ(id, now[0]->GetId()) << "the new object keeps the identity";
    EXPECT_EQ("renamed", now[0]->GetLabel());
    EXPECT_EQ(3.0, now[0]->GetPosition(1));
    EXPECT_EQ(&root, now[0]->getParent());

    Marker outside;
    EXPECT_EQ(1, root.ReloadObject(&outside)) << "not a child";
    // A child marked as garbage is refused just like an object that is no child at all.
    now[0]->Unload();
    EXPECT_EQ(1, root.ReloadObject(now[0]));

    // With the file gone, the next reload is bound to fail.
    boost::filesystem::remove(file);
    static_cast<Marker*>(now[0])->keep();
    caught.clear();
    // Without a named child the call goes through the children. It answers 0 even though one of
    // them cannot be read, so that failure shows only in the report.
    EXPECT_EQ(0, root.ReloadObject(nullptr));
    EXPECT_NE(std::string::npos, caught.errors.find("Error reloading object!\n"));
    EXPECT_EQ(now, children(root)) << "a failed reload keeps the old object";
}

TEST_F(Collections, DrawingFollowsTransparencyAndRefinement)
{
    kyrx::test::OffscreenContext& gl = kyrx::test::OffscreenContext::Default();
    // Without a working OpenGL context the test fails and ends here; it is not skipped.
    if (!gl.valid() || !gl.makeCurrent()) GTEST_FAIL() << "needs OpenGL: " << gl.error();
    Window3D window("drawing");
    ObjectCollection root(1, 0);
    Marker* plain = marker("plain");
    Marker* glass = marker("glass");
    Marker* always = marker("always");
    root.AddObject(plain, 1);
    root.AddObject(glass, 1);
    root.AddObject(always, 1);
    // A level of 2 draws the child only in the pass for level 2, and -1 draws it in each pass. The
    // plain marker stays at its default and is drawn at level 0 only.
    glass->setRenderLevel(2);
    always->setRenderLevel(-1);

    for (short level : {0, 1, 2}) {
        window.setTransparencyLevel(level);
        root.DrawLowRes(0.5f, drawnIn(&window));
        // The glass marker sees level 0 while it is drawn in its own pass, so the collection has
        // to put the window's level back afterwards.
        EXPECT_EQ(level, window.getTransparencyLevel()) << "the window's level is restored";
    }
    EXPECT_EQ(std::vector<short>{0}, plain->drawnAtLevel);
    EXPECT_EQ(std::vector<short>{0}, glass->drawnAtLevel) << "drawn in its pass, at level 0";
    EXPECT_EQ((std::vector<short>{0, 1, 2}), always->drawnAtLevel);

    // Refinement: complete once every child is, then quiet until reset.
    window.setTransparencyLevel(0);
    glass->setRenderLevel(0);
    // Garbage takes no part in refinement, so it neither draws nor holds up the answer that all is
    // complete.
    plain->Unload();
    size_t drawnBefore = always->drawn.size();
    EXPECT_EQ(1, root.DrawHighRes(2, drawnIn(&window)));
    EXPECT_EQ(1, root.DrawHighRes(2, drawnIn(&window)));
    // Two calls, one drawing: once complete, the second call answers 1 without drawing anything.
    EXPECT_EQ(drawnBefore + 1, always->drawn.size());
    root.ResetHighRes();
    // With 5 the children do not finish, so the collection stays incomplete and draws again at the
    // next call. One drawing before and two now make the three expected.
    EXPECT_EQ(0, root.DrawHighRes(5, drawnIn(&window)));
    EXPECT_EQ(0, root.DrawHighRes(5, drawnIn(&window)));
    EXPECT_EQ(drawnBefore + 3, always->drawn.size());
}

// A child drawn in wire-frame leaves the polygon mode as it found it: in a
// window drawn in wire-frame, the children after it are drawn in lines too.
TEST_F(Collections, AWireFrameChildLeavesThePolygonModeAsItFoundIt)
{
    kyrx::test::OffscreenContext& gl = kyrx::test::OffscreenContext::Default();
    if (!gl.valid() || !gl.makeCurrent()) GTEST_FAIL() << "needs OpenGL: " << gl.error();
    // Notes the polygon mode in force at the moment it is drawn. OpenGL returns the front and back
    // modes, and the front one is enough here as both are set together.
    struct ModeMarker : Marker {
        std::vector<GLint> modes;
        void DrawLowRes(float, const DrawContext&) override
        {
            GLint mode[2] = {0, 0};
            glGetIntegerv(GL_POLYGON_MODE, mode);
            modes.push_back(mode[0]);
        }
    };
    ObjectCollection root(1, 0);
    auto* wire = new ModeMarker;
    auto* plain = new ModeMarker;
    wire->setWireframe(true);
    // The wire-frame child is added first so that the plain one is drawn after it and would show a
    // mode left behind.
    root.AddObject(wire, 0);
    root.AddObject(plain, 0);
    // Both modes are needed: in a filled window a mode left at lines shows up, and in a wire-frame
    // window a restore that always sets filling does.
    for (GLint window : {GL_FILL, GL_LINE}) {
        glPolygonMode(GL_FRONT_AND_BACK, window);
        root.DrawLowRes(0, DrawContext());
        EXPECT_EQ(wire->modes.back(), GL_LINE);
        EXPECT_EQ(plain->modes.back(), window) << "drawn as the window draws";
        GLint mode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], window);
    }
    // The context is shared beyond this test, so the usual filled mode is put back for whatever
    // draws next.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

} // namespace
