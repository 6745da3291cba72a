# Dialogs of the interface: background errors, the load progress dialog,
# file choosers, and the colour-table windows.

# Background errors are shown in one non-modal window that collects them, so
# that a failing script never blocks the program or the console.
proc bgerror {args} {
    set message [join $args " "]
    # The trace of the error when it is the trace of this message; a script
    # that reports a message of its own after catching another error leaves
    # that other error's trace behind.
    set detail $message
    if {[info exists ::errorInfo] && $::errorInfo ne "" &&
        ($message eq "" || [string first $message $::errorInfo] == 0)} {
        set detail $::errorInfo
    }
    ::ky::report error "Error: $message"
    kyErrorWindow $detail
}

# A failure the interface caught itself (a texture that cannot be made the
# default, a session that cannot be recorded): its message alone goes into
# the error window, as the user is to read it, without the trace of the
# script that caught it, and to the error stream. A failure the program has
# told on the error stream itself (a file that does not load, a save that
# cannot be written) goes only into the window (kyErrorWindow).
proc kyShowError {message} {
    ::ky::report error "Error: $message"
    kyErrorWindow $message
}

# Adds the text to the error window, made on first use. The window gathers
# the errors beside the main window, where it covers nothing of it; it is
# shown when hidden, never raised over what the operator works in, and the
# keyboard focus stays where it was.
proc kyErrorWindow {text} {
    set w .bgerror
    if {![winfo exists $w]} {
        toplevel $w
        wm withdraw $w
        wm title $w "KyronaX: errors"
        text $w.text -width 72 -height 12 -wrap word -yscrollcommand [list $w.scroll set]
        ttk::scrollbar $w.scroll -command [list $w.text yview]
        ttk::frame $w.buttons
        ttk::button $w.buttons.clear -text Clear -command [list $w.text delete 1.0 end]
        ttk::button $w.buttons.close -text Close -command [list wm withdraw $w]
        pack $w.buttons.clear $w.buttons.close -side right -padx 4 -pady 4
        pack $w.buttons -side bottom -fill x
        pack $w.scroll -side right -fill y
        pack $w.text -side left -fill both -expand 1
        bind $w <FocusIn> [list kyErrorWindowFocused %W]
    }
    $w.text insert end "$text\n\n"
    $w.text see end
    # Shown once the window knows its size (the next idle moment): an error
    # met while a frame is drawn does not draw the interface there and then.
    if {[wm state $w] ne "normal" && ![info exists ::kyErrorWindowShowing]} {
        set ::kyErrorWindowShowing 1
        after idle [list kyShowErrorWindow $w]
    }
    return
}

proc kyShowErrorWindow {w} {
    unset -nocomplain ::kyErrorWindowShowing
    if {![winfo exists $w] || [wm state $w] eq "normal"} { return }
    set ::kyErrorWindowFocus [focus -displayof .]
    wm geometry $w [kyErrorWindowPlace $w]
    wm deiconify $w
    # A window manager that gives a new window the focus gives it back.
    after 500 { unset -nocomplain ::kyErrorWindowFocus }
}

proc kyErrorWindowFocused {window} {
    if {![info exists ::kyErrorWindowFocus]} { return }
    set previous $::kyErrorWindowFocus
    unset ::kyErrorWindowFocus
    if {$previous ne "" && [winfo exists $previous] && [winfo toplevel $window] eq ".bgerror"} {
        focus $previous
    }
}

# Where the error window goes: beside the main window on its screen, to the
# right, below, to the left or above it, the first side with room for the
# whole window; with room on no side, the screen's lower right corner.
proc kyErrorWindowPlace {w} {
    set gap 8
    set width [winfo reqwidth $w]
    set height [winfo reqheight $w]
    set screenWidth [winfo screenwidth .]
    set screenHeight [winfo screenheight .]
    # The main window's frame: its menu bar and the window manager's border
    # lie outside its contents.
    set left [winfo rootx .]
    set top [winfo rooty .]
    set right [expr {$left + max([winfo width .], [winfo reqwidth .])}]
    set bottom [expr {$top + max([winfo height .], [winfo reqheight .])}]
    if {[regexp {^\d+x\d+([+-]-?\d+)([+-]-?\d+)$} [wm geometry .] -> x y]} {
        set left [expr {min($left, $x)}]
        set top [expr {min($top, $y)}]
    }
    if {$right + $gap + $width <= $screenWidth} {
        return +[expr {$right + $gap}]+[expr {max(0, $top)}]
    }
    if {$bottom + $gap + $height <= $screenHeight} {
        return +[expr {max(0, $left)}]+[expr {$bottom + $gap}]
    }
    if {$left - $gap - $width >= 0} {
        return +[expr {$left - $gap - $width}]+[expr {max(0, $top)}]
    }
    if {$top - $gap - $height >= 0} {
        return +[expr {max(0, $left)}]+[expr {$top - $gap - $height}]
    }
    return +[expr {max(0, $screenWidth - $width)}]+[expr {max(0, $screenHeight - $height)}]
}

# Quits the program from its window's close and File > Exit; while notes or
# edits of objects are not saved, asks first. (ky exit, which scripts and
# other programs use, never asks.)
proc kyQuit {} {
    # A label typed but not yet given counts as given.
    Notes::commitLabel
    set unsaved {}
    if {[llength [info commands kynotes]] && [kynotes unsaved]} {
        lappend unsaved "The notes have changes that are not saved."
    }
    set edited [expr {[info exists ::numEditedObjects] ? $::numEditedObjects : 0}]
    if {$edited == 1} {
        lappend unsaved "1 object has edits that are not saved."
    } elseif {$edited > 1} {
        lappend unsaved "$edited objects have edits that are not saved."
    }
    if {[llength $unsaved] &&
        [tk_messageBox -parent . -title "Quit KyronaX" -icon warning -type yesno -default no \
             -message "Quit without saving?" -detail [join $unsaved "\n"]] ne "yes"} {
        return
    }
    ky exit
}

# The load progress dialog: ProgressDlg path -maximum n -variable var
# -title text -parent window; Dialog::configure path -title text.
proc ProgressDlg {path args} {
    array set opt {-maximum 100 -variable {} -title Loading -parent .}
    array set opt $args
    if {[winfo exists $path]} { destroy $path }
    toplevel $path
    wm title $path $opt(-title)
    wm transient $path $opt(-parent)
    ttk::label $path.label -text $opt(-title) -width 40
    ttk::progressbar $path.bar -length 300 -maximum $opt(-maximum) -mode determinate
    if {$opt(-variable) ne ""} {
        $path.bar configure -variable ::$opt(-variable)
    }
    pack $path.label $path.bar -padx 8 -pady 4 -fill x
    update idletasks
    return $path
}

namespace eval Dialog {}
proc Dialog::configure {path args} {
    if {![winfo exists $path]} { return }
    foreach {option value} $args {
        if {$option eq "-title"} {
            wm title $path $value
            $path.label configure -text $value
        }
    }
    update idletasks
}

proc kyOpenFile {} {
    global datadir
    set initial [pwd]
    if {[info exists datadir] && $datadir ne ""} { set initial $datadir }
    set file [tk_getOpenFile -parent . -title "Open" -initialdir $initial]
    if {$file ne ""} {
        # The load has said why on the error stream: the window shows it.
        if {[catch {ky loadobject $file} message]} { kyErrorWindow $message }
    }
}

proc kySaveScene {} {
    set file [tk_getSaveFile -parent . -title "Save Scene" -defaultextension .kyx \
                  -filetypes {{{KyronaX scenes} {.kyx}} {{All files} *}}]
    if {$file ne ""} {
        # The scene goes into the file chosen; the files of its objects are
        # named as they were read. A save that fails has said why on the
        # error stream: the window shows it.
        if {[catch {ky savescene $file {}} message]} {
            kyErrorWindow $message
        }
    }
}

# The colour-table editor and the colour key: each a window holding one
# OpenGL view, made when the program has constructed the window behind it.
# The editor shows the selected node's height and the table's extent in
# labels the program sets (elementheight, clutmaxcurrent, clutmincurrent).
proc kyColorToplevel {path title} {
    if {[winfo exists $path]} { destroy $path }
    toplevel $path
    wm title $path $title
    wm withdraw $path
    wm protocol $path WM_DELETE_WINDOW [list wm withdraw $path]
}
proc cluteditor {path} {
    kyColorToplevel $path "Colour Table Editor"
    ttk::frame $path.labels
    ttk::label $path.elementheight -text "Height:"
    ttk::label $path.clutmincurrent -text "Min:"
    ttk::label $path.clutmaxcurrent -text "Max:"
    pack $path.elementheight $path.clutmincurrent $path.clutmaxcurrent -in $path.labels -side left -padx 6
    pack $path.labels -side top -fill x
    kyTogl $path.gl -width 400 -height 300
    pack $path.gl -fill both -expand 1
    kyBindInput $path.gl
    return $path.gl
}
# The entries of a texture's cascade in the Textures menu. The editor's view
# (.cluted.gl) answers the texture words of the scene; the key's view takes
# the colour table it shows as the editor's does.
proc kyTextureMenu {menu id entry} {
    $menu add command -label "Edit Colour Table..." -command [list kyShowColourTable .cluted .cluted.gl $id $entry]
    $menu add command -label "Colour Key..." -command [list kyShowColourTable .key .key.innards.togl $id $entry]
    $menu add command -label "Use as Default" -command [list kyUseAsDefault $id]
    $menu add command -label "Save As..." -command [list kySaveTexture $id $entry]
}
# Makes the texture the default of every object without one of its own; a
# texture that is gone is refused with a message.
proc kyUseAsDefault {id} {
    if {[catch {kyTextureWord defaulttexture $id} message]} { kyShowError $message }
}
proc kyTextureWord {args} {
    if {![winfo exists .cluted.gl]} { return -code error "The colour-table editor is not open" }
    .cluted.gl {*}$args
}
# Shows a colour table in the editor or the key; a texture of another kind
# is refused with a message.
proc kyShowColourTable {window view id entry} {
    if {![winfo exists $view]} {
        kyShowError "The colour-table windows are not open"
        return
    }
    if {[catch {$view editclut $id}]} {
        kyShowError "Texture $entry is not a colour table"
        return
    }
    wm title $window "[expr {$window eq ".key" ? "Colour Key" : "Colour Table Editor"}]: $entry"
    wm deiconify $window
    raise $window
    $view postredisplay
}
# A save that fails has said why on the error stream: the window shows it.
proc kySaveTexture {id entry} {
    set file [tk_getSaveFile -parent . -title "Save Texture $entry" \
                  -initialfile [file tail [join [lrange [split $entry] 2 end]]]]
    if {$file eq ""} { return }
    if {![winfo exists .cluted.gl]} {
        kyShowError "The colour-table editor is not open"
        return
    }
    if {[catch {.cluted.gl savetexture $file $id} message]} { kyErrorWindow $message }
}
proc colorkey {path} {
    kyColorToplevel $path "Colour Key"
    frame $path.innards
    pack $path.innards -fill both -expand 1
    kyTogl $path.innards.togl -width 120 -height 300
    pack $path.innards.togl -fill both -expand 1
    kyBindInput $path.innards.togl
    return $path.innards.togl
}
