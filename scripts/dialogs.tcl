# Dialogs of the interface: background errors, the load progress dialog,
# file choosers, and the colour-table windows.

# Background errors are shown in one non-modal window that collects them, so
# that a failing script never blocks the program or the console.
proc bgerror {args} {
    set message [join $args " "]
    if {[info exists ::errorInfo] && $::errorInfo ne ""} {
        set detail $::errorInfo
    } else {
        set detail $message
    }
    puts stderr "Error: $message"
    flush stderr
    set w .bgerror
    if {![winfo exists $w]} {
        toplevel $w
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
    }
    wm deiconify $w
    $w.text insert end "$detail\n\n"
    $w.text see end
    return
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
    set initial [expr {[info exists datadir] && $datadir ne "" ? $datadir : [pwd]}]
    set file [tk_getOpenFile -parent . -title "Open" -initialdir $initial]
    if {$file ne ""} {
        if {[catch {ky loadobject $file} message]} { bgerror $message }
    }
}

proc kySaveScene {} {
    set file [tk_getSaveFile -parent . -title "Save Scene" -defaultextension .kyx \
                  -filetypes {{{KyronaX scenes} {.kyx}} {{All files} *}}]
    if {$file ne ""} {
        if {[catch {ky savescene [file tail $file] [file dirname $file]} message]} {
            bgerror $message
        }
    }
}

# The colour-table editor and the colour key: each a window holding one
# OpenGL view, made when the program has constructed the window behind it.
proc kyColorWindow {path title} {
    if {[winfo exists $path]} { destroy $path }
    toplevel $path
    wm title $path $title
    wm withdraw $path
    wm protocol $path WM_DELETE_WINDOW [list wm withdraw $path]
    kyTogl $path.togl -width 300 -height 120
    pack $path.togl -fill both -expand 1
    kyBindInput $path.togl
    return $path.togl
}
proc cluteditor {path} { return [kyColorWindow $path "Colour Table Editor"] }
proc colorkey {path} { return [kyColorWindow $path "Colour Key"] }
