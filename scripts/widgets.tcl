# OpenGL views: making them, binding their input, the idle loop and the
# sub-windows inside a view.

# Makes an OpenGL view whose callbacks reach the program: the newest window
# the program constructed is bound to it. Every view after the main one
# shares display lists and textures with the main view. Options: -ident
# (default: the path), -width, -height, -double, -depth, -overlay and any
# other option of the togl command.
proc kyTogl {path args} {
    global toglPath
    array set opt {-width 400 -height 300 -double true -depth true}
    set opt(-ident) $path
    array set opt $args
    set ident $opt(-ident)
    set options [list -rgba true -ident $ident \
                     -createcommand ::ky::toglCreate -displaycommand ::ky::toglDisplay \
                     -reshapecommand ::ky::toglReshape -destroycommand ::ky::toglDestroy]
    if {[info exists toglPath(main)] && [winfo exists $toglPath(main)] && $ident ne "main"} {
        lappend options -sharelist main
    }
    foreach {option value} [array get opt] {
        if {$option ne "-ident"} { lappend options $option $value }
    }
    set toglPath($ident) $path
    if {[catch {togl $path {*}$options} message]} {
        unset toglPath($ident)
        return -code error $message
    }
    bind $path <Destroy> [list kyForgetTogl %W $ident]
    return $path
}

proc kyForgetTogl {widget ident} {
    global toglPath
    if {[info exists toglPath($ident)] && $toglPath($ident) eq $widget} {
        unset toglPath($ident)
    }
}

# Tk's keyboard and mouse events go to the view's keyboard, mouse and
# motion subcommands. Only the three buttons have double clicks: the wheel's
# clicks (buttons 4 and 5) come quickly one after another, and each is a
# press of its own.
proc kyBindInput {w} {
    bind $w <KeyPress> {%W keyboard %x %y %s %A 0 %N}
    bind $w <KeyRelease> {%W keyboard %x %y %s %A 1 %N}
    bind $w <ButtonPress> {focus %W; %W mouse %x %y %s %b 0}
    bind $w <ButtonRelease> {%W mouse %x %y %s %b 1}
    foreach button {1 2 3} {
        bind $w <Double-ButtonPress-$button> {%W mouse %x %y %s %b 2}
    }
    bind $w <Motion> {%W motion %x %y %s 0}
    bind $w <Enter> {focus %W; %W motion %x %y %s 1}
    bind $w <Leave> {%W motion %x %y %s -1}
}

# The idle loop: the main view's idle cycle whenever Tk has nothing else to
# do, leaving a few milliseconds for other events between cycles. A cycle
# that leaves nothing to do lets the loop wait for the next event instead.
proc kyIdle {} {
    global toglPath
    if {[info exists toglPath(main)] && [winfo exists $toglPath(main)]} {
        if {[catch {$toglPath(main) idleCallBack} message]} {
            bgerror $message
        }
        if {![catch {$toglPath(main) idleRest kyIdle} resting] && $resting} {
            return
        }
    }
    after 5 [list after idle kyIdle]
}
proc kyStartIdleLoop {} {
    after idle kyIdle
}

# Sub-windows: a view placed inside its parent's view.
# subtogl path ?-overview 1? -parent ident ?-width w -height h? -double b -depth b
proc subtogl {path args} {
    global toglPath
    array set opt {-overview 0 -parent main -width 380 -height 285 -double true -depth true}
    array set opt $args
    set ident [string trimleft [file extension $path] .]
    if {$ident eq ""} { set ident [string trimleft $path .] }
    if {[winfo exists $path]} { destroy $path }
    set parent {}
    if {[info exists toglPath($opt(-parent))]} { set parent $toglPath($opt(-parent)) }
    if {[string first . [string range $path 1 end]] >= 0 || $parent eq ""} {
        set widget $path
    } else {
        # A name at the top level goes inside the parent's view.
        set widget $parent.[string range $path 1 end]
    }
    kyTogl $widget -ident $ident -width $opt(-width) -height $opt(-height) \
        -double $opt(-double) -depth $opt(-depth)
    kyBindInput $widget
    if {$parent ne "" && [winfo parent $widget] eq $parent} {
        if {$opt(-overview)} {
            place $widget -in $parent -relx 1 -rely 1 -anchor se -x -8 -y -8
        } else {
            place $widget -in $parent -x 8 -y 8
        }
    } else {
        pack $widget
    }
    # The view learns where it is and how large, for its tethers.
    bind $widget <Configure> [list kySubwindowMoved $widget]
    incr ::subWindowCount
    return $widget
}
proc kySubwindowMoved {widget} {
    if {[winfo exists $widget]} {
        catch {$widget positionUpdated [winfo x $widget] [winfo y $widget] \
                   [winfo width $widget] [winfo height $widget]}
    }
}

proc kySubwindowWidget {ident} {
    global toglPath
    if {[info exists toglPath($ident)] && [winfo exists $toglPath($ident)]} {
        return $toglPath($ident)
    }
    return -code error "No sub-window $ident"
}
proc subwindowMinimize {ident} {
    set w [kySubwindowWidget $ident]
    if {[winfo manager $w] eq "place"} {
        set ::kySubwindowPlace($ident) [place info $w]
        place forget $w
    } elseif {[winfo manager $w] eq "pack"} {
        pack forget $w
    }
}
proc subwindowRestore {ident} {
    set w [kySubwindowWidget $ident]
    if {[info exists ::kySubwindowPlace($ident)]} {
        place $w {*}$::kySubwindowPlace($ident)
    } elseif {[winfo manager $w] eq ""} {
        pack $w
    }
}
proc subwindowDestroy {ident} {
    destroy [kySubwindowWidget $ident]
}

# The option menu of a view: postSubToglMenu ident x y ?{entryconfigure {label} option value}...?
# The menu offers the entries the program names, in its order, each in the
# state given: every view the restoring of its sub-windows, a sub-window
# the locking of its light to its parent's as well. A sub-window (the view
# whose light can be locked) offers last to minimise itself, so that a zoom
# window can be put away again (its parent's menu restores it), and to
# close itself: its widget goes, and with it its view and its anchor in the
# parent.
proc postSubToglMenu {ident x y args} {
    global toglPath
    set m .subToglMenu
    destroy $m
    menu $m -tearoff 0
    set w $toglPath($ident)
    set commands [dict create \
        "Restore Subwindows" [list $w restoreSubwindows] \
        "Lock Lighting" [list $w lighting lock] \
        "Unlock Lighting" [list $w lighting unlock]]
    foreach change $args {
        if {[lindex $change 0] ne "entryconfigure"} { continue }
        set label [lindex $change 1]
        if {![dict exists $commands $label]} { continue }
        set state [lindex $change 3]
        if {$state eq "active"} { set state normal }
        if {$state ni {normal disabled}} { set state normal }
        $m add command -label $label -command [dict get $commands $label] -state $state
    }
    if {[$m index end] eq "none"} {
        $m add command -label "Restore Subwindows" -command [dict get $commands "Restore Subwindows"]
    }
    foreach change $args {
        if {[lindex $change 0] eq "entryconfigure" && [lindex $change 1] eq "Lock Lighting"} {
            $m add command -label Minimize -command [list $w minimize]
            $m add command -label Close -command [list subwindowDestroy $ident]
            break
        }
    }
    tk_popup $m [expr {[winfo rootx $w] + $x}] [expr {[winfo rooty $w] + $y}]
}
