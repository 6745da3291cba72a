# The KyronaX interface: the main window with its OpenGL view, the menu bar,
# the object list and information panel, the options menu and the read-outs.
# The program sources this file after its start-up script; it then calls the
# procedures defined here and in the files sourced below.

set kyScriptDir [file dirname [file normalize [info script]]]
foreach part {dialogs.tcl widgets.tcl panels.tcl pathplanning.tcl recording.tcl notes.tcl} {
    source [file join $kyScriptDir $part]
}

if {![info exists globalVariables]} { set globalVariables {} }
set outfile stdout

wm title . "KyronaX"
wm protocol . WM_DELETE_WINDOW kyQuit

# Menu bar: File, Options, View.
menu .menubar
. configure -menu .menubar
menu .menubar.file -tearoff 0
.menubar add cascade -label File -underline 0 -menu .menubar.file
.menubar.file add command -label "Open..." -underline 0 -accelerator Ctrl+O -command kyOpenFile
.menubar.file add command -label "Save Scene..." -underline 0 -command kySaveScene
.menubar.file add command -label "Notes..." -underline 0 -command Notes::show
.menubar.file add separator
.menubar.file add command -label Exit -underline 1 -command kyQuit
menu .menubar.options -tearoff 0
.menubar add cascade -label Options -underline 0 -menu .menubar.options
menu .menubar.textures -tearoff 0
.menubar add cascade -label Textures -underline 0 -menu .menubar.textures
# Ctrl+O opens a file from every window. In a text field it is that and
# nothing else: Tk's text widgets otherwise take it as their own key too and
# break the line at the cursor.
bind all <Control-o> kyOpenFile
bind Text <Control-o> {# the Open shortcut of all windows}
kyAddSessionMenu

# Body: the side panel (object list over the information panel) beside the
# main view, with the read-outs below.
ttk::panedwindow .pane -orient horizontal
set objframe .pane.side
ttk::frame $objframe
ttk::labelframe $objframe.objects -text Objects
ttk::frame $objframe.objects.listframe
ttk::treeview $objframe.objects.listframe.objTree -columns {class} -displaycolumns {class} \
    -selectmode browse -height 12
kyObjectListMake $objframe.objects.listframe.objTree
$objframe.objects.listframe.objTree heading #0 -text Label
$objframe.objects.listframe.objTree heading class -text Type
$objframe.objects.listframe.objTree column #0 -width 150
$objframe.objects.listframe.objTree column class -width 100
ttk::scrollbar $objframe.objects.listframe.scroll -orient vertical \
    -command [list $objframe.objects.listframe.objTree yview]
$objframe.objects.listframe.objTree configure \
    -yscrollcommand [list $objframe.objects.listframe.scroll set]
pack $objframe.objects.listframe.scroll -side right -fill y
pack $objframe.objects.listframe.objTree -side left -fill both -expand 1
pack $objframe.objects.listframe -fill both -expand 1
ttk::labelframe $objframe.info -text Information
text $objframe.info.text -width 36 -height 10 -wrap word -state disabled \
    -background white -relief flat
pack $objframe.info.text -fill both -expand 1
pack $objframe.objects -fill both -expand 1 -padx 2 -pady 2
pack $objframe.info -fill both -expand 1 -padx 2 -pady 2
bind $objframe.objects.listframe.objTree <Button-3> { kyTreeMenu %W %x %y %X %Y }
bind $objframe.objects.listframe.objTree <<TreeviewSelect>> { kyTreeSelect %W }
# The navigation interface announces no objects: its panel lists them itself.
if {[info exists guiMode] && $guiMode eq "nav"} { after idle kyListObjectsByAddress }

ttk::frame .pane.view
.pane add $objframe -weight 0
.pane add .pane.view -weight 1
set bridgeWindow .pane.view
set pathPlanWindow .pane.view

# The read-outs in rows: the location (x, y, z and latitude, longitude) on
# its own, wide enough for its whole text; below it the heading, pitch and
# the latitude and longitude the program sends (the navigation interface
# the pointer's, the hb interface the view's; the others send none and show
# no such field), and the session recorder's state, which has its room from
# the start so that the window keeps its width when a recording begins. The
# navigation interface shows in a third row the depth under the pointer,
# its distance from the view and its bearing.
ttk::frame .status
set kyStatusFields {location Location 64 0 heading Heading 8 1 pitch Pitch 8 1}
if {[info exists guiMode] && $guiMode eq "nav"} {
    lappend kyStatusFields latlon Pointer 30 1 depth Depth 8 2 distance Distance 8 2 bearing Bearing 4 2
} elseif {[info exists guiMode] && $guiMode eq "hb"} {
    lappend kyStatusFields latlon View 30 1
}
array set column {1 0 2 0}
foreach {field title width row} $kyStatusFields {
    ttk::label .status.t$field -text "$title:"
    ttk::label .status.$field -width $width -anchor w -relief sunken
    if {$row == 0} {
        grid .status.t$field -row 0 -column 0 -sticky w -padx 2
        grid .status.$field -row 0 -column 1 -columnspan 7 -sticky ew -padx 2
    } else {
        grid .status.t$field -row $row -column $column($row) -sticky w -padx 2
        grid .status.$field -row $row -column [expr {$column($row) + 1}] -sticky w -padx 2
        incr column($row) 2
    }
}
ttk::label .status.session -width 24 -anchor w
grid .status.session -row 1 -column $column(1) -sticky e -padx 2
grid columnconfigure .status $column(1) -weight 1
unset column kyStatusFields
pack .status -side bottom -fill x
pack .pane -side top -fill both -expand 1

# The main OpenGL view; its creation binds the main window of the program.
# Its width is the one the view has always had beside the panel.
set mainWindow .pane.view.main
kyTogl .pane.view.main -ident main -width 739 -height 480
# The colour-table windows make the main view's context current through it.
set mainWindow .pane.view.main
pack .pane.view.main -fill both -expand 1
kyBindInput .pane.view.main
focus .pane.view.main

# The errors of the configuration files, reported on the error stream as
# the start-up read them, are shown once the interface is up.
if {[info exists kyConfigurationErrors]} {
    foreach message $kyConfigurationErrors { kyErrorWindow $message }
    unset kyConfigurationErrors
}

kyStartIdleLoop
