# The notes panel: the list of notes, the fields of the current note and the
# buttons that drive the notes store through the kynotes command. The store
# fills the panel itself through the widgets named in the namespace Notes.

namespace eval Notes {
    variable left .notes.left
    variable details .notes.details
    variable codes .notes.codes
}

# The mark of every note in the list: a small red ball.
image create photo bitmap_notes_red_ball -width 12 -height 12
apply {{} {
    for {set y 0} {$y < 12} {incr y} {
        for {set x 0} {$x < 12} {incr x} {
            if {($x - 5.5) ** 2 + ($y - 5.5) ** 2 <= 25} {
                bitmap_notes_red_ball put #e03030 -to $x $y
            }
        }
    }
}}

# The list keeps one item per note, named by the note's id: insert <index>
# <name> -text <label> -image <image>, delete <name>..., selection set
# <name>, items. A new label takes the note's item out and puts it back in:
# the item that was selected is selected again when it comes back.
proc Notes::listCommand {tree sub args} {
    variable reselect
    switch -- $sub {
        insert {
            set options [dict merge {-text {} -image {}} [lrange $args 2 end]]
            lassign $args index name
            if {[$tree exists $name]} { $tree delete $name }
            $tree insert {} $index -id $name -text [dict get $options -text] \
                -image [dict get $options -image]
            if {[info exists reselect] && $reselect eq $name} {
                unset reselect
                $tree selection set [list $name]
            }
        }
        delete {
            foreach name $args {
                if {![$tree exists $name]} { continue }
                if {$name in [$tree selection]} { set reselect $name }
                $tree delete $name
            }
        }
        selection {
            lassign $args action name
            if {$action eq "set" && [$tree exists $name]} {
                $tree selection set [list $name]
                $tree see $name
            } elseif {$action eq "get"} {
                return [$tree selection]
            }
        }
        items { return [$tree children {}] }
        itemcget {
            lassign $args name option
            if {$option eq "-text"} { return [$tree item $name -text] }
            return [$tree item $name -image]
        }
        default { return -code error "unknown list subcommand $sub" }
    }
    return
}

proc Notes::build {} {
    variable left
    variable details
    variable codes
    toplevel .notes
    wm withdraw .notes
    wm title .notes "Notes"
    wm protocol .notes WM_DELETE_WINDOW { wm withdraw .notes }

    ttk::frame $left
    ttk::frame $left.listScroll
    ttk::treeview $left.listScroll.tree -show tree -selectmode browse -height 12 \
        -yscrollcommand [list $left.listScroll.bar set]
    ttk::scrollbar $left.listScroll.bar -command [list $left.listScroll.tree yview]
    pack $left.listScroll.bar -side right -fill y
    pack $left.listScroll.tree -side left -fill both -expand 1
    pack $left.listScroll -fill both -expand 1
    interp alias {} $left.listScroll.list {} Notes::listCommand $left.listScroll.tree
    bind $left.listScroll.tree <<TreeviewSelect>> { Notes::selected %W }
    bind $left.listScroll.tree <Double-1> { Notes::flyTo %W }

    ttk::frame $details
    foreach {field title} {name Label time Time position Position} {
        ttk::frame $details.$field
        ttk::label $details.$field.l -text $title -width 9
        ttk::entry $details.$field.e -width 36
        pack $details.$field.l -side left
        pack $details.$field.e -side left -fill x -expand 1
        pack $details.$field -fill x
    }
    bind $details.name.e <Return> { kynotes changeLabel [%W get] }
    bind $details.name.e <FocusOut> Notes::commitLabel
    ttk::frame $details.textScroll
    text $details.textScroll.text -width 40 -height 6 -wrap word \
        -yscrollcommand [list $details.textScroll.bar set]
    ttk::scrollbar $details.textScroll.bar -command [list $details.textScroll.text yview]
    pack $details.textScroll.bar -side right -fill y
    pack $details.textScroll.text -side left -fill both -expand 1
    pack $details.textScroll -fill both -expand 1
    Notes::onEdit $details.textScroll.text Text {kynotes changeDescription [%W get 1.0 {end - 1 chars}]}

    ttk::frame $codes
    set n 1
    foreach code {one two three} {
        ttk::label $codes.l$code -text "Code $n"
        ttk::entry $codes.$code -width 10
        pack $codes.l$code $codes.$code -side left
        Notes::onEdit $codes.$code TEntry "kynotes changeCode $n \[%W get\]"
        incr n
    }

    ttk::frame .notes.buttons
    foreach {name title command} {
        add Add {kynotes add}
        delete Delete {kynotes delete}
        adjust Adjust {kynotes adjust}
        fly "Fly To" {Notes::flyTo $Notes::left.listScroll.tree}
        open Open... Notes::open
        save Save {Notes::save {}}
        saveAs "Save As..." savenotesas
    } {
        ttk::button .notes.buttons.$name -text $title -command $command
        pack .notes.buttons.$name -side left
    }
    pack .notes.buttons -side bottom -fill x
    pack $codes -side bottom -fill x
    pack $left -side left -fill both -expand 1
    pack $details -side left -fill both -expand 1
}

# Runs the script after every change of the field's text: a key, and the
# edits that come without one (a paste with the middle button, a cut or
# paste through the virtual events). Those are bound on a tag after the
# field's class, so that the script sees the text the class has changed.
proc Notes::onEdit {field class script} {
    bind $field <KeyRelease> $script
    set tag NotesEdit$field
    bindtags $field [linsert [bindtags $field] [expr {[lsearch -exact [bindtags $field] $class] + 1}] $tag]
    foreach event {<<PasteSelection>> <<Paste>> <<Cut>> <<Clear>> <<Undo>> <<Redo>>} {
        bind $tag $event $script
    }
}

proc Notes::selected {tree} {
    set chosen [$tree selection]
    if {[llength $chosen] == 1} { kynotes selectChanged [lindex $chosen 0] }
}

proc Notes::flyTo {tree} {
    set chosen [$tree selection]
    if {[llength $chosen] == 1} { kynotes selectActivated [lindex $chosen 0] }
}

proc Notes::open {} {
    set file [tk_getOpenFile -parent .notes -title "Open Notes" \
                  -filetypes {{{Notes} {.kynotes}} {{All files} *}}]
    # A file that does not open has said why on the error stream.
    if {$file ne "" && [catch {kynotes open $file} message]} { kyErrorWindow $message }
}

# Saves the notes under the name (the store's own file name when empty); a
# file that cannot be written has said why on the error stream, and is told
# in the error window.
proc Notes::save {name} {
    if {![Notes::anyToSave]} { return }
    Notes::commitLabel
    if {[catch {kynotes save $name} message]} { kyErrorWindow $message }
}

# Whether the store holds notes, or has deleted notes a file still holds;
# with neither, saving writes nothing, and the error window says so.
proc Notes::anyToSave {} {
    variable left
    if {[llength [$left.listScroll.tree children {}]] || [kynotes unsaved]} { return 1 }
    kyShowError "There are no notes to save."
    return 0
}

# A label typed into its field but not yet given with Return becomes the
# current note's label when the field loses the focus or the notes are
# saved.
proc Notes::commitLabel {} {
    variable details
    variable left
    set tree $left.listScroll.tree
    set chosen [$tree selection]
    if {[llength $chosen] != 1 || ![$tree exists [lindex $chosen 0]]} { return }
    set typed [$details.name.e get]
    if {$typed ne [$tree item [lindex $chosen 0] -text]} { kynotes changeLabel $typed }
}

proc Notes::show {} {
    wm deiconify .notes
    raise .notes
}

# The store asks for a file name when it has none.
proc savenotesas {} {
    if {![Notes::anyToSave]} { return }
    set file [tk_getSaveFile -parent .notes -title "Save Notes" -defaultextension .kynotes \
                  -filetypes {{{Notes} {.kynotes}} {{Text table} {.txt .csv}} {{All files} *}}]
    if {$file ne ""} { Notes::save $file }
}

Notes::build
