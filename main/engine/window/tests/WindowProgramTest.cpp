// Drives the real program's main view through Tk events and its widget
// subcommands under the test display.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

const std::string readyHelper = std::string(R"(
set ioPort 0
)") +
    whenReadyScript(200) + R"(proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
)";

// Tcl: panel answers how many objects the information panel describes and
// how many times it names g_tarn and h_tarn.
const char* const infoPanelLines = R"(
proc panel {} {
    set text [.pane.side.info.text get 1.0 end]
    return "[regexp -all {Type:} $text] [regexp -all {Name:\s+g_tarn} $text] [regexp -all {Name:\s+h_tarn} $text]"
}
)";

TEST(WindowProgram, SubcommandsEventsZoomAndGlide)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set w $toglPath(main)
    puts "unknown=[answer [list $w nonsense]]"
    puts "exaggeration=[answer [list $w getHeightExaggeration]]"
    puts "eye=[answer [list $w screenToEye 1 2]]"
    puts "plane=[answer [list $w clippingPlane 0]]"
    puts "priority=[answer [list $w priority default 3]] [answer [list $w priority]]"
    puts "ratio=[answer [list $w perspectiveWidthRatio 2abc]]"
    puts "debug=[answer {set debugMessages yes}] [answer {set debugMessages nonsense}] $debugMessages [lsearch -inline $globalVariables debugMessages]"
    set debugMessages 0
    puts "tell=[answer {ky newobject ObjectCollection harbour 1 2 3}] [answer {ky tellObject harbour setPosition 1 2}]"

    takeFocus $w
    event generate $w <KeyPress> -keysym o -x 5 -y 5
    puts "orthographic=[$w perspective]"
    event generate $w <KeyPress> -keysym p -x 5 -y 5
    puts "perspective=[$w perspective]"

    set before [$w plotPoint world 10 100 0]
    event generate $w <ButtonPress> -button 4 -x 200 -y 200
    event generate $w <ButtonRelease> -button 4 -x 200 -y 200
    $w idleCallBack
    set zoomed [$w plotPoint world 10 100 0]
    puts "wheel=[expr {$zoomed ne $before}]"

    # Button 2 held off the centre glides the view; after the release the
    # view stays where it is.
    event generate $w <Motion> -x 100 -y 400
    event generate $w <ButtonPress> -button 2 -x 100 -y 400
    for {set i 0} {$i < 10} {incr i} { $w idleCallBack }
    event generate $w <ButtonRelease> -button 2 -x 100 -y 400
    set glided [$w plotPoint world 10 100 0]
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack }
    puts "glide=[expr {$glided ne $zoomed}] [expr {[$w plotPoint world 10 100 0] eq $glided}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string& out = run.out;
    for (const char* line : {
             "unknown=1 {Togl: Unknown option: nonsense}\n",
             "exaggeration=0 {1.000000}\n",
             "eye=1 {usage: .pane.view.main screenToEye <x> <y> <z>}\n",
             "plane=1 {usage: .pane.view.main clippingPlane <plane#> [OFF | <x> <y> <distance-from-center>]}\n",
             "priority=0 {3.000000} 0 {3.000000}\n",
             "ratio=0 {2.000000}\n",
             "debug=0 {yes} 1 {can't set \"debugMessages\": debugMessages takes a boolean} 1 debugMessages\n",
             "tell=0 {} 1 {Usage: setPosition x y z}\n",
             "orthographic=0\n",
             "perspective=1\n",
             "wheel=1\n",
             "glide=1 1\n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n"
                                                     << out << run.err;
}

// The widget's own callbacks, called by hand: they say what they refuse,
// and the main view goes on as it was.
TEST(WindowProgram, TheWidgetCallbacksRefuseCallsTheWidgetDidNotMake)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set w $toglPath(main)
    puts "createBare=[answer ::ky::toglCreate]"
    puts "createNone=[answer {::ky::toglCreate 1}]"
    puts "createAgain=[answer [list ::ky::toglCreate $w]]"
    puts "destroyLive=[answer [list ::ky::toglDestroy $w]]"
    foreach word {toglDisplay toglReshape toglDestroy} {
        puts "$word=[answer ::ky::$word] [answer [list ::ky::$word .nowhere]]"
    }
    $w idleCallBack
    puts "still=[winfo exists $w] [answer [list $w getHeightExaggeration]] [answer {ky tellObject .Posable.Window.main getName}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    for (const char* line : {
             "createBare=1 {usage: ::ky::toglCreate <togl>}\n",
             "createNone=1 {1 is not a Togl widget.}\n",
             "createAgain=1 {The view .pane.view.main is made already.}\n",
             "destroyLive=1 {The view .pane.view.main is not being destroyed: destroy its widget to close it.}\n",
             "toglDisplay=1 {usage: ::ky::toglDisplay <togl>} 1 {.nowhere is not a Togl widget.}\n",
             "toglReshape=1 {usage: ::ky::toglReshape <togl>} 1 {.nowhere is not a Togl widget.}\n",
             "toglDestroy=1 {usage: ::ky::toglDestroy <togl>} 1 {.nowhere is not a Togl widget.}\n",
             "still=1 0 {1.000000} 0 {.Posable.Window.main}\n",
         })
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out << run.err;
}

// With its main view's widget destroyed the program runs no idle cycle, and
// ky exit still ends it.
TEST(WindowProgram, KyExitEndsTheProgramWhoseMainViewIsDestroyed)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    destroy $toglPath(main)
    update
    puts "gone=[winfo exists .pane.view.main] [info exists toglPath(main)]"
    puts "window=[answer {ky tellObject .Posable.Window.main getName}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 30), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("gone=0 0\n"), std::string::npos) << run.out << run.err;
    // The widget's own destroy callback still reaches its window.
    EXPECT_NE(run.out.find("window=1 {Invalid address: .Posable.Window.main}\n"), std::string::npos)
        << run.out << run.err;
}

TEST(WindowProgram, AClickOnADrawnTerrainPicksAndSelectsIt)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack; update }
    set centre [$w plotPoint world 515 615 0]
    set x [expr {int([lindex $centre 0])}]
    set y [expr {int([lindex $centre 1])}]
    # Editable, so that a click selects it; nothing selected to begin with.
    ky tellObjects {*} edit 1
    ky tellObjects {*} select 0
    puts "before=[answer {ky tellSelectedObject getName}]"
    # A click beside the terrain picks nothing.
    event generate $w <ButtonPress> -button 1 -x 2 -y 2
    event generate $w <ButtonRelease> -button 1 -x 2 -y 2
    puts "beside=[answer {ky tellSelectedObject getName}]"
    event generate $w <ButtonPress> -button 1 -x $x -y $y
    event generate $w <ButtonRelease> -button 1 -x $x -y $y
    puts "after=[answer {ky tellSelectedObject getName}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("before=0 {}\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("beside=0 {}\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("after=0 {.Posable.Object.g_tarn}\n"), std::string::npos) << run.out << run.err;
}

TEST(WindowProgram, HomeKeyReturnsToTheViewFramedForTheFirstObject)
{
    if (!ProgramRun::available())
        GTEST_SKIP() << "needs a display and the built program";
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set w $toglPath(main)
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack; update }
    proc view {w} { list [$w plotPoint world 510 610 0] [$w plotPoint world 500 600 -5] }
    set framed [view $w]
    takeFocus $w
    # Away from the grid, then home.
    for {set i 0} {$i < 3} {incr i} {
        event generate $w <ButtonPress> -button 5 -x 20 -y 20
        event generate $w <ButtonRelease> -button 5 -x 20 -y 20
    }
    $w idleCallBack
    puts "moved=[expr {[view $w] ne $framed}]"
    event generate $w <KeyPress> -keysym h -x 5 -y 5
    $w idleCallBack
    puts "home=[expr {[view $w] eq $framed}] $framed [view $w]"
    lassign [$w plotPoint world 510 610 0] x y
    puts "grid in view=[expr {$x > 0 && $x < [winfo width $w] && $y > 0 && $y < [winfo height $w]}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"g.tarn"}, 60), 0) << run.out << run.err;
    for (const char* line : {"moved=1\n", "home=1 ", "grid in view=1\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out << run.err;
}

TEST(WindowProgram, TheInformationPanelShowsTheObjectPickedInTheListOnce)
{
    if (!ProgramRun::available())
        GTEST_SKIP() << "needs a display and the built program";
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    run.write("work/h.tarn", run.read("work/g.tarn"));
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + infoPanelLines + R"(
whenReady {
    set tree $objframe.objects.listframe.objTree
    lassign [$tree children {}] g h
    update
    # Select a grid, then right-click it.
    $tree selection set $g
    update
    puts "selected=[panel]"
    puts "top=[lindex [.pane.side.info.text yview] 0] [expr {[lindex [.pane.side.info.text yview] 1] < 1}]"
    lassign [$tree bbox $g] x y
    event generate $tree <Button-3> -x [expr {$x + 5}] -y [expr {$y + 3}] -rootx 0 -rooty 0
    update
    foreach m [winfo children .] { if {[winfo class $m] eq "Menu"} { $m unpost } }
    puts "right-clicked=[panel]"
    # Another object replaces what the panel showed.
    $tree selection set $h
    update
    puts "other=[panel]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"g.tarn", "h.tarn"}, 60), 0) << run.out << run.err;
    for (const char* line : {"selected=1 1 0\n", "top=0.0 1\n", "right-clicked=1 1 0\n", "other=1 0 1\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out << run.err;
}

// The panel describes no object that is gone: one deleted through its menu
// or ky deleteobject, or with the whole scene, takes its lines with it and
// leaves those of the other objects shown; the panel stays as it is when an
// object it does not show goes.
TEST(WindowProgram, TheInformationPanelForgetsAnObjectThatIsDeleted)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    for (const char* name : {"work/h.tarn", "work/k.tarn"})
        run.write(name, run.read("work/g.tarn"));
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + infoPanelLines + R"(
proc cycles {then} {
    set w $::toglPath(main)
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack; update }
    after 100 $then
}
proc id {item} { string range $item 3 end }
whenReady {
    set ::tree $objframe.objects.listframe.objTree
    lassign [$::tree children {}] ::g ::h ::k
    $::tree selection set $::g
    update
    puts "shown=[panel]"
    # Deleted through the object's menu.
    kyTellMenuObject delete
    cycles {
        puts "menu=[panel] [$::tree exists $::g]"
        # An object the panel does not show goes: the panel stays.
        $::tree selection set $::h
        update
        ky deleteobject [id $::k]
        cycles {
            puts "other=[panel] [$::tree exists $::k]"
            ky deleteobject [id $::h]
            cycles {
                puts "deleted=[panel]"
                # Told to explain itself, then the whole scene cleared.
                ky loadobject [file join [pwd] g.tarn]
                cycles {
                    ky tellObject [id [lindex [$::tree children {}] 0]] info
                    puts "told=[panel]"
                    # Of two objects shown, the one deleted takes only its
                    # own lines.
                    ky loadobject [file join [pwd] h.tarn]
                    cycles {
                        lassign [$::tree children {}] g h
                        ky tellObject [id $h] info
                        puts "both=[panel]"
                        ky deleteobject [id $g]
                        cycles {
                            puts "one of two=[panel]"
                            ky clearScene
                            cycles {
                                puts "cleared=[panel]"
                                ky exit
                            }
                        }
                    }
                }
            }
        }
    }
}
)");
    ASSERT_EQ(run.run({"g.tarn", "h.tarn", "k.tarn"}, 60), 0) << run.out << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"shown", "1 1 0"},
        {"menu", "0 0 0 0"},
        {"other", "1 0 1 0"},
        {"deleted", "0 0 0"},
        {"told", "1 1 0"},
        {"both", "2 1 1"},
        {"one of two", "1 0 1"},
        {"cleared", "0 0 0"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// Selecting in the object list shows the selected object alone: when it is
// deleted, the objects selected before it do not come back into the panel.
TEST(WindowProgram, TheInformationPanelBringsBackNoObjectSelectedBefore)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    run.write("work/h.tarn", run.read("work/g.tarn"));
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + infoPanelLines + R"(
whenReady {
    set tree $objframe.objects.listframe.objTree
    lassign [$tree children {}] g h
    foreach item [list $g $h $g] { $tree selection set $item; update }
    puts "selected=[panel]"
    ky deleteobject [string range $g 3 end]
    set w $toglPath(main)
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack; update }
    puts "deleted=[panel]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"g.tarn", "h.tarn"}, 60), 0) << run.out << run.err;
    EXPECT_EQ("", unmetNamedLines(run.out, {{"selected", "1 1 0"}, {"deleted", "0 0 0"}})) << run.out << run.err;
}

// The attribute panel of an object's pose: opened from the object's menu or
// by its attribute word, it shows every named attribute with its value, and
// Return in a row writes the row's value (a flag's "0" or "off" clears it);
// hidden and closed by the word.
TEST(WindowProgram, TheAttributePanelShowsAndWritesThePosesAttributes)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc panelOf {address} { return .attributes[regsub -all {[^A-Za-z0-9_]} $address _] }
proc rows {w} {
    set out {}
    foreach l [lsort -dictionary [winfo children $w.rows]] {
        if {[winfo class $l] ne "TLabel"} continue
        set i [string range [winfo name $l] 1 end]
        lappend out "[$l cget -text]:[$w.rows.e$i get]"
    }
    return [join $out " "]
}
whenReady {
    set tree $objframe.objects.listframe.objTree
    set item [lindex [$tree children {}] 0]
    update
    lassign [$tree bbox $item] x y
    event generate $tree <Button-3> -x [expr {$x + 5}] -y [expr {$y + 3}] -rootx 0 -rooty 0
    update
    set m [kyMenuName Tarn]
    $m invoke [$m index Attributes]
    $m unpost
    update
    set address .Posable.Object.g_tarn
    set w [panelOf $address]
    puts "menu=[winfo exists $w] [wm title $w]"
    puts "rows=[rows $w]"
    # Types the text into the attribute's row and presses Return there;
    # answers the row's entry.
    proc typeInto {w name text} {
        set e $w.rows.e[ky tellObject g_tarn attribute index $name]
        $e delete 0 end
        $e insert 0 $text
        focus -force $e
        event generate $e <Return>
        update
        return $e
    }
    typeInto $w wireframe 1
    puts "written=[ky tellObject g_tarn attribute value wireframe] [$w.rows.e0 get]"
    # A flag the panel turned on turns off again, by a number or a word.
    foreach {name text} {wireframe 0 hud 1 hud off isEditable yes isEditable false} {
        typeInto $w $name $text
        lappend flags "$name=$text:[ky tellObject g_tarn attribute value $name]"
    }
    puts "flags=$flags"
    # A value the attribute refuses: the row says so, naming the attribute.
    set e [typeInto $w degradation NOSUCH]
    puts "refused=[$e get] [ky tellObject g_tarn attribute value degradation]"
    # A number attribute takes numbers: other text is refused in its row,
    # and the attribute keeps its value.
    foreach {name text} {visible abc clutMode 2x useTextures {} clutMode { 2 }} {
        set e [typeInto $w $name $text]
        lappend numbers "$name=[$e get]:[ky tellObject g_tarn attribute value $name]"
    }
    puts "numbers=[join $numbers |]"
    puts "hide=[answer {ky tellObject g_tarn attribute panel hide}] [wm state $w]"
    puts "show=[answer {ky tellObject g_tarn attribute panel show}] [wm state $w]"
    puts "close=[answer {ky tellObject g_tarn attribute panel close}] [winfo exists $w]"
    puts "misused=[answer {ky tellObject g_tarn attribute panel nonsense}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"g.tarn"}, 60), 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Error:"), std::string::npos) << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"menu", "1 Attributes: .Posable.Object.g_tarn"},
        {"rows", "wireframe:0 visible:1 clutMode:1 useTextures:1 isEditable:0 respondToPress:0 respondToPress2:0 "
                 "degradation:ON hud:0"},
        {"written", "1 1"},
        {"flags", "wireframe=0:0 hud=1:1 hud=off:0 isEditable=yes:1 isEditable=false:0"},
        {"refused", "(Unable to set attribute \"degradation\".) ON"},
        {"numbers", "visible=(Unable to set attribute \"visible\".):1|clutMode=(Unable to set attribute \"clutMode\".):1|"
                    "useTextures=(Unable to set attribute \"useTextures\".):1|clutMode=2:2"},
        {"hide", "0 {} withdrawn"},
        {"show", "0 {} normal"},
        {"close", "0 {} 0"},
        {"misused", "1 {usage: attribute panel {show | hide | close}}"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// The attribute panel of an object inside a collection, asked for from its
// context menu: the one that button 3 opens over the view for the selected
// object, and the one of its line in the object list. Both show the panel
// of the object's own pose, whose address is not its bare label.
TEST(WindowProgram, TheContextMenusOpenTheAttributePanelOfANestedObject)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    run.write("work/g.kyx", "<KY><Object type='ObjectCollection' label='group'>"
                            "<Object filename='g.tarn' label='inner'/></Object></KY>");
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc attributesFrom {where} {
    set tree $::objframe.objects.listframe.objTree
    set item [lindex [$tree children [lindex [$tree children {}] 0]] 0]
    set m [kyMenuName Tarn]
    destroy $m
    if {$where eq "view"} {
        ky tellObject [string range $item 3 end] select 1
        set w $::toglPath(main)
        event generate $w <ButtonPress> -button 3 -x 20 -y 20
        event generate $w <ButtonRelease> -button 3 -x 20 -y 20
    } else {
        $tree see $item
        update
        lassign [$tree bbox $item] x y
        event generate $tree <Button-3> -x [expr {$x + 5}] -y [expr {$y + 3}] -rootx 0 -rooty 0
    }
    update
    if {![winfo exists $m]} { return "no menu" }
    set label [$m entrycget 0 -label]
    $m invoke [$m index Attributes]
    $m unpost
    update
    set panels {}
    foreach p [winfo children .] {
        if {[string match .attributes* $p]} { lappend panels [wm title $p]; destroy $p }
    }
    return "$label: $panels"
}
whenReady {
    ky loadobject [file join [pwd] g.kyx]
    update
    foreach where {view list} { puts "$where=[attributesFrom $where]" }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Error:"), std::string::npos) << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"view", "inner: {Attributes: .Posable.Object.group.inner}"},
        {"list", "inner: {Attributes: .Posable.Object.group.inner}"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// Two poses whose addresses spell the same window name each have a panel of
// their own; a panel closes when its object is deleted, the other stays.
TEST(WindowProgram, EachPoseHasItsOwnAttributePanelThatGoesWithItsObject)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    run.write("work/two.kyx", "<KY><Object filename='g.tarn' label='p[1]'/><Object filename='g.tarn' label='p_1_'/></KY>");
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc panels {} {
    set out {}
    foreach p [lsort [winfo children .]] {
        if {[string match .attributes* $p]} { lappend out "[wm title $p] [$p.rows.e0 get]" }
    }
    return $out
}
whenReady {
    ky loadobject [file join [pwd] two.kyx]
    update
    set tree $objframe.objects.listframe.objTree
    lassign [$tree children {}] first second
    set first [string range $first 3 end]
    set second [string range $second 3 end]
    ky tellObject $second wireframe 1
    foreach id [list $first $second] {
        ky tellObject [ky tellObject $id getName] attribute panel show
    }
    puts "both=[panels]"
    ky deleteobject $first
    set w $toglPath(main)
    for {set i 0} {$i < 3} {incr i} { $w idleCallBack; update }
    puts "left=[panels]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Error:"), std::string::npos) << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"both", "{Attributes: .Posable.Object.p[1] 0} {Attributes: .Posable.Object.p_1_ 1}"},
        {"left", "{Attributes: .Posable.Object.p_1_ 1}"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// Objects that share a label each have an address of their own: the first
// keeps the label, the others take it with "_2", "_3" and so on, in the
// order they come, in each collection apart. Each one's Attributes entry of
// the object list opens its own panel, its attribute words answer by its
// index as by its address, and it keeps its address when it is reloaded
// and when another of its label goes; an object loaded once the label is
// free again takes the bare label.
TEST(WindowProgram, ObjectsOfOneLabelEachHaveTheirOwnAddressAndAttributePanel)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    run.write("work/twins.kyx", "<KY><Object filename='g.tarn' label='twin'/><Object filename='g.tarn' label='twin'/>"
                                "<Object filename='g.tarn' label='twin'/>"
                                "<Object type='ObjectCollection' label='group'><Object filename='g.tarn' label='twin'/>"
                                "<Object filename='g.tarn' label='twin'/></Object></KY>");
    run.write("work/one.kyx", "<KY><Object filename='g.tarn' label='twin'/></KY>");
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc ids {} {
    set tree $::objframe.objects.listframe.objTree
    set out {}
    foreach item [$tree children {}] {
        if {[$tree item $item -text] eq "twin"} { lappend out [string range $item 3 end] }
    }
    return $out
}
proc names {} {
    set out {}
    foreach id [ids] { lappend out [ky tellObject $id getName] }
    return $out
}
proc panelFromList {id} {
    set tree $::objframe.objects.listframe.objTree
    set m [kyMenuName Tarn]
    destroy $m
    $tree see obj$id
    update
    lassign [$tree bbox obj$id] x y
    event generate $tree <Button-3> -x [expr {$x + 5}] -y [expr {$y + 3}] -rootx 0 -rooty 0
    update
    $m invoke [$m index Attributes]
    $m unpost
    update
    set out {}
    foreach p [winfo children .] {
        if {[string match .attributes* $p]} {
            lappend out "[wm title $p] [$p.rows.e[ky tellObject $id attribute index wireframe] get]"
            destroy $p
        }
    }
    return $out
}
whenReady {
    ky loadobject [file join [pwd] twins.kyx]
    update
    lassign [ids] first second third
    ky tellObject $second wireframe 1
    puts "names=[names] [ky tellObject group.twin getName] [answer {ky tellObject group.twin_2 getName}]"
    puts "byIndex=[answer [list ky tellObject $second attribute value wireframe]] [answer [list ky tellObject $first attribute value wireframe]]"
    puts "panel=[panelFromList $second]"
    ky reloadobject $second
    update
    puts "reloaded=[names]"
    ky deleteobject $first
    set w $toglPath(main)
    for {set i 0} {$i < 3} {incr i} { $w idleCallBack; update }
    puts "left=[names]"
    ky loadobject [file join [pwd] one.kyx]
    update
    puts "again=[names]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Error:"), std::string::npos) << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"names", ".Posable.Object.twin .Posable.Object.twin_2 .Posable.Object.twin_3 .Posable.Object.group.twin "
                  "0 {.Posable.Object.group.twin_2}"},
        {"byIndex", "0 {1} 0 {0}"},
        {"panel", "{Attributes: .Posable.Object.twin_2 1}"},
        {"reloaded", ".Posable.Object.twin .Posable.Object.twin_2 .Posable.Object.twin_3"},
        {"left", ".Posable.Object.twin_2 .Posable.Object.twin_3"},
        {"again", ".Posable.Object.twin_2 .Posable.Object.twin_3 .Posable.Object.twin"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// A collection labelled only after its children came (a collection of no
// label read from a scene file that the including element labels) numbers
// their addresses as if they came now: the children it took while it had
// no address took their numbers at the top of the scene, beside an object
// of their label there.
TEST(WindowProgram, ACollectionLabelledLateNumbersItsChildrenAfresh)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    run.write("work/sub.kyx", "<KY><Collection><Object filename='g.tarn' label='twin'/>"
                              "<Object filename='g.tarn' label='twin'/></Collection></KY>");
    run.write("work/top.kyx", "<KY><Object filename='g.tarn' label='twin'/><Object filename='sub.kyx' label='group'/></KY>");
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    ky loadobject [file join [pwd] top.kyx]
    update
    set out {}
    foreach a {twin twin_2 group.twin group.twin_2 group.twin_3} { lappend out [answer [list ky tellObject $a getName]] }
    puts "names=$out"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"names", "{0 {.Posable.Object.twin}} {1 {Invalid address: twin_2}} {0 {.Posable.Object.group.twin}} "
                  "{0 {.Posable.Object.group.twin_2}} {1 {Invalid address: group.twin_3}}"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// The status bar's read-outs show the main view's pose from the start, the
// heading among them, though nothing has turned the view yet: in an empty
// scene and in one framed for its first object (which moves and pitches the
// view, but does not turn it).
TEST(WindowProgram, TheReadOutsShowTheViewFromTheStart)
{
    REQUIRE_PROGRAM();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* location;
        const char* pitch;
    };
    const Case cases[] = {
        {"empty", {}, "0.00, 0.00, 0.00", "0.00"},
        {"grid", {"g.tarn"}, "515.00, 615.00, ", "20.00"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        writeGrid(run);
        run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    update
    foreach field {location heading pitch} { puts "$field=[.status.$field cget -text]" }
    puts "pose=[ky posable get Window.main h]"
    ky exit
}
)");
        ASSERT_EQ(run.run(c.args, 60), 0) << c.name << "\n" << run.out << run.err;
        const auto said = namedLines(run.out, '=');
        ASSERT_TRUE(said.count("heading")) << c.name << "\n" << run.out;
        EXPECT_EQ(said.at("pose"), "0.000000000000") << c.name;
        EXPECT_EQ(said.at("heading"), "0.00") << c.name;
        EXPECT_EQ(said.at("pitch"), c.pitch) << c.name;
        EXPECT_EQ(said.at("location").rfind(c.location, 0), 0u) << c.name << ": " << said.at("location");
    }
}

// The read-outs show the main view's pose alone: the overview, which looks
// straight down, and an inset moved on its own leave them as they are.
TEST(WindowProgram, TheReadOutsShowTheMainViewNotItsSubWindows)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc cycles {} {
    foreach w [array names ::toglPath] {
        if {[winfo exists $::toglPath($w)] && [winfo class $::toglPath($w)] eq "Togl"} {
            catch {$::toglPath($w) idleCallBack}
        }
    }
    update
}
proc shown {} {
    return "[.status.location cget -text] | [.status.heading cget -text] | [.status.pitch cget -text]"
}
whenReady {
    set w $toglPath(main)
    ky posable set Window.main p 35
    cycles
    puts "main=[shown]"
    $w overview
    $w createSubwindow inset
    cycles
    ky posable set Window.inset xyzhp 1 2 3 45 60
    cycles
    puts "with insets=[shown]"
    puts "overview pitch=[format %.2f [ky posable get Window.mainOverview p]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"g.tarn"}, 60), 0) << run.out << run.err;
    const auto said = namedLines(run.out, '=');
    ASSERT_TRUE(said.count("main") && said.count("with insets")) << run.out << run.err;
    EXPECT_NE(said.at("main").find("| 0.00 | 35.00"), std::string::npos) << said.at("main");
    EXPECT_EQ(said.at("with insets"), said.at("main"));
    EXPECT_NE(said.at("overview pitch"), "35.00") << "the overview's own pose differs from the main view's";
}

// A turning view tells its whole pose every frame; a read-out whose text
// stays as it was is not set again, since Tk measures and draws a label
// anew at every setting: the heading follows each frame, the pitch and the
// location are left alone.
TEST(WindowProgram, ATurningViewSetsOnlyTheReadOutsThatChange)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"tcl(
proc counted {field command op} {
    if {[lindex $command 1] eq "configure"} { incr ::settings($field) }
}
proc frame {} {
    after 20
    $::toglPath(main) idleCallBack
    update
}
whenReady {
    set w $toglPath(main)
    for {set i 0} {$i < 5} {incr i} { frame }
    foreach field {location heading pitch} {
        set ::settings($field) 0
        trace add execution .status.$field enter [list counted $field]
    }
    $w keyboard 20 20 0 {} 0 65505
    $w keyboard 20 20 1 {} 0 65361
    set headings {}
    for {set i 0} {$i < 10} {incr i} {
        frame
        lappend headings [.status.heading cget -text]
    }
    $w keyboard 20 20 1 {} 1 65361
    $w keyboard 20 20 0 {} 1 65505
    puts "headings=[llength [lsort -unique $headings]]"
    foreach field {location heading pitch} { puts "$field=$::settings($field)" }
    puts "pitch shown=[.status.pitch cget -text]"
    puts "view pitch=[format %.2f [ky posable get Window.main p]]"
    ky exit
}
)tcl");
    ASSERT_EQ(run.run({"g.tarn"}, 60), 0) << run.out << run.err;
    const auto said = namedLines(run.out, '=');
    ASSERT_TRUE(said.count("headings") && said.count("view pitch")) << run.out << run.err;
    EXPECT_GE(std::stoi(said.at("headings")), 5) << "the view turned: " << run.out;
    // The idle loop draws frames of its own between those the test asks for.
    EXPECT_GE(std::stoi(said.at("heading")), std::stoi(said.at("headings"))) << "each heading shown was set";
    EXPECT_EQ(said.at("pitch"), "0");
    EXPECT_EQ(said.at("location"), "0");
    EXPECT_EQ(said.at("pitch shown"), said.at("view pitch"));
}

// The location read-out gives the view's latitude and longitude after its
// x, y and z, and the navigation interface's pointer read-out tells where
// the pointer meets the plane at height 0: both in degrees where the scene
// has a geographic meaning, and as the scene's x and y alone where it has
// none (the location's latitude and longitude would be its y and x again).
TEST(WindowProgram, TheReadOutsShowDegreesOnlyForAGeoreferencedScene)
{
    REQUIRE_PROGRAM();
    const struct {
        const char* name;
        const char* reference;
        const char* location;
        const char* pointer;
    } cases[] = {
        {"no reference", "", R"(^5\d\d\.\d\d, 6\d\d\.\d\d, -?\d+\.\d\d$)", R"(^51[45]\.\d\d, 61[45]\.\d\d$)"},
        {"UTM zone 19", "+proj=utm +zone=19 +datum=WGS84 +units=m +no_defs",
         R"(^5\d\d\.\d\d, 6\d\d\.\d\d, -?\d+\.\d\d \(0\.00\d+, -73\.4\d+\)$)", R"(^00`00'\d\d\.\d\d"N 073`29'\d\d\.\d\d"W$)"},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.ownDisplay = true;
        writeGrid(run);
        run.write("kyronax/KyronaX.conf", std::string(readyHelper) + "set reference {" + c.reference + "}\n" + R"(
whenReady {
    set w $toglPath(main)
    if {$reference ne ""} { ky projection setCurrent $reference }
    # A step of the view sends its location in the scene's reference.
    ky posable set Window.main z [expr {[ky posable get Window.main z] + 1}]
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack; update }
    puts "location=[.status.location cget -text]"
    lassign [$w plotPoint world 515 615 0] x y
    # The read-out is written while the event is handled: read it before
    # any event of the display's own pointer can come after it.
    event generate $w <Motion> -x [expr {int($x)}] -y [expr {int($y)}]
    puts "pointer=[.status.latlon cget -text]"
    ky exit
}
)");
        ASSERT_EQ(run.run({"-nav", "g.tarn"}, 60), 0) << c.name << "\n" << run.out << run.err;
        const auto said = namedLines(run.out, '=');
        ASSERT_TRUE(said.count("location") && said.count("pointer")) << c.name << "\n" << run.out << run.err;
        EXPECT_TRUE(std::regex_search(said.at("location"), std::regex(c.location))) << c.name << ": " << said.at("location");
        EXPECT_TRUE(std::regex_search(said.at("pointer"), std::regex(c.pointer))) << c.name << ": " << said.at("pointer");
    }
}

} // namespace
