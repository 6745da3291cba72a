# Session recording and playback: the procedures the session recorder calls
# as it works, and the Session menu that drives it through the main view's
# recorder subcommand.

# The state of the recorder as the status bar shows it.
proc kySessionStatus {text} {
    if {![winfo exists .status]} { return }
    if {![winfo exists .status.session]} {
        ttk::label .status.session -width 24 -anchor w
        pack .status.session -side right -padx 2
    }
    .status.session configure -text $text
}

proc beginRecord {} { kySessionStatus "Recording" }
proc endRecord {} { kySessionStatus "" }
proc beginPlayback {} { kySessionStatus "Playing" }
proc endPlayback {} { kySessionStatus "" }
proc updatePlaybackTime {t} { kySessionStatus "Playing: $t s" }

# A pause and its end have no procedure of their own: the status follows the
# recorder's state (5 a paused recording, 6 a paused playback), which the
# recorder writes at every change, whoever paused (the Session menu or the
# space key of the recording tool).
proc kySessionStateChanged {args} {
    global recordingState
    if {![info exists recordingState]} { return }
    switch -- $recordingState {
        1 { kySessionStatus "Recording" }
        2 { kySessionStatus "Playing" }
        5 { kySessionStatus "Recording paused" }
        6 { kySessionStatus "Playback paused" }
    }
}
trace add variable ::recordingState write kySessionStateChanged

# The Session menu of the menu bar.
proc kyAddSessionMenu {} {
    set m .menubar.session
    if {[winfo exists $m]} { return }
    menu $m -tearoff 0 -postcommand kySessionMenuStates
    .menubar add cascade -label Session -underline 0 -menu $m
    $m add command -label "Record..." -command kyRecordSession
    $m add command -label "Pause or Resume" -command kyPauseSession
    $m add command -label "Play..." -command kyPlaySession
    $m add command -label "Stop" -command kyStopSession
}

# The entries the recorder's state allows: a session starts only when none
# runs (a running recording would go on into its own file, a paused one
# would resume, whatever file was chosen), and pauses or stops only while
# one runs.
proc kySessionMenuStates {} {
    set m .menubar.session
    set idle [kySessionIdle]
    foreach entry {"Record..." "Play..."} {
        $m entryconfigure $entry -state [expr {$idle ? "normal" : "disabled"}]
    }
    foreach entry {"Pause or Resume" "Stop"} {
        $m entryconfigure $entry -state [expr {$idle ? "disabled" : "normal"}]
    }
}

# Whether no session is being recorded or played back; when one is, the
# error window says so.
proc kySessionIdle {{tell 0}} {
    global recordingState
    if {![info exists recordingState] || $recordingState == 0} { return 1 }
    if {$tell} { kyShowError "A session is being recorded or played back already: stop it first." }
    return 0
}

proc kyRecordSession {} {
    if {![kySessionIdle 1]} { return }
    set file [tk_getSaveFile -parent . -title "Record Session" -defaultextension .tcl \
                  -filetypes {{{Session scripts} {.tcl}} {{All files} *}}]
    if {$file ne "" && [catch {$::mainWindow recorder record $file} message]} {
        kyShowError $message
    }
}

# Pauses or resumes the session being recorded or played (a playback is
# paused and resumed through its state, which the recorder waits on).
proc kyPauseSession {} {
    global recordingState mainWindow
    switch -- $recordingState {
        1 { $mainWindow recorder pause }
        5 { $mainWindow recorder record }
        2 { set recordingState 6 }
        6 { set recordingState 2 }
    }
    return
}

# Stops the session being recorded or played; with none there is nothing
# to stop (the recorder would answer an error without a message).
proc kyStopSession {} {
    global recordingState mainWindow
    if {$recordingState == 0} { return }
    $mainWindow recorder stop
}

proc kyPlaySession {} {
    if {![kySessionIdle 1]} { return }
    set file [tk_getOpenFile -parent . -title "Play Session" \
                  -filetypes {{{Session scripts} {.tcl}} {{All files} *}}]
    if {$file ne "" && [catch {$::mainWindow recorder play $file} message]} {
        kyShowError $message
    }
}
