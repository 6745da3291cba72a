# The route table of a navigation path: a window .pathPlanning whose table
# shows the path's array (elements "row,column"), which the path keeps in
# the namespace ::pathPlanning under a name made from its address, so that
# no label names a global of the interface; and the table command
# .pathPlanning.table that the path drives (insert rows, tag row, set,
# delete rows). A double click on a cell edits it; the edit goes back to
# the path with updateFromTable, then refresh. When the path is deleted,
# the window goes with it.

namespace eval ::pathPlanning {}

set pathPlanColumns {# Label Speed(kn) Dist(mi) Time Course Arrival Latitude Longitude Cost}

# address: the path's full address; array: the full name of its array.
proc newNavPath {address array} {
    global pathPlan pathPlanColumns
    # The path refills its array at its drawings without a table command:
    # the table follows every write to the array it shows.
    if {[info exists pathPlan(array)]} {
        trace remove variable $pathPlan(array) write pathPlanCellsWritten
    }
    trace add variable $array write pathPlanCellsWritten
    set pathPlan(address) $address
    set pathPlan(array) $array
    set pathPlan(rows) 0
    if {![winfo exists .pathPlanning]} {
        toplevel .pathPlanning
        wm title .pathPlanning "Path planning"
        set columns {}
        for {set c 1} {$c <= 9} {incr c} { lappend columns c$c }
        ttk::treeview .pathPlanning.view -columns $columns -show headings -height 8
        for {set c 1} {$c <= 9} {incr c} {
            .pathPlanning.view heading c$c -text [lindex $pathPlanColumns $c]
            .pathPlanning.view column c$c -width 90
        }
        .pathPlanning.view tag configure oddRow -background #f0f0f0
        .pathPlanning.view tag configure evenRow -background #ffffff
        pack .pathPlanning.view -fill both -expand 1
        bind .pathPlanning.view <Double-Button-1> {pathPlanEdit %x %y}
    }
    pathPlanRedraw
}

# The table command the path drives.
proc .pathPlanning.table {args} {
    global pathPlan
    switch -- [lindex $args 0] {
        insert { incr pathPlan(rows) [lindex $args 3] }
        delete { incr pathPlan(rows) -[lindex $args 3] }
        tag {}
        set {}
        default { error "unknown table command [lindex $args 0]" }
    }
    pathPlanRedrawSoon
    return
}

# The trace on the array: the path writes its cells one by one, and the
# table is drawn once, at the next idle cycle, from all of them.
proc pathPlanCellsWritten {args} { pathPlanRedrawSoon }

set pathPlanRedrawAsked 0
proc pathPlanRedrawSoon {} {
    if {$::pathPlanRedrawAsked} return
    set ::pathPlanRedrawAsked 1
    after idle pathPlanRedraw
}

proc pathPlanRedraw {} {
    global pathPlan
    after cancel pathPlanRedraw
    set ::pathPlanRedrawAsked 0
    if {![winfo exists .pathPlanning.view]} return
    upvar #0 $pathPlan(array) cells
    .pathPlanning.view delete [.pathPlanning.view children {}]
    # The rows the path inserted, or, in a table opened again for a route
    # it showed before (whose rows the path does not insert again), the
    # rows of its array up to the TOTAL row: only that row has no latitude.
    set last [expr {$pathPlan(rows) + 1}]
    for {set r 1} {[info exists cells($r,1)]} {incr r} {
        if {$cells($r,1) eq "TOTAL" && [info exists cells($r,7)] && $cells($r,7) eq ""} {
            if {$r > $last} { set last $r }
            break
        }
    }
    for {set r 1} {$r <= $last} {incr r} {
        if {![info exists cells($r,1)]} continue
        # The cells go in as the path wrote them: taken through expr, text
        # that reads as a number would be shown reformatted (5.00 as 5.0,
        # a label 007 as 7).
        set values {}
        for {set c 1} {$c <= 9} {incr c} {
            if {[info exists cells($r,$c)]} { lappend values $cells($r,$c) } else { lappend values "" }
        }
        .pathPlanning.view insert {} end -id row$r -values $values \
            -tags [expr {$r % 2 ? "oddRow" : "evenRow"}]
    }
}

# Whether the path that the table shows is still there.
proc pathPlanAlive {} {
    global pathPlan
    expr {[info exists pathPlan(address)] && ![catch {ky address exists $pathPlan(address)} found] && $found}
}

# Called when objects have gone: when the path was one of them, its window
# goes too.
proc pathPlanForgetGone {} {
    global pathPlan
    if {![info exists pathPlan(address)] || [pathPlanAlive]} return
    destroy .pathPlanning
    unset pathPlan(address)
}

proc pathPlanEdit {x y} {
    global pathPlan
    if {![pathPlanAlive]} {
        pathPlanForgetGone
        return
    }
    set item [.pathPlanning.view identify item $x $y]
    set column [string trimleft [.pathPlanning.view identify column $x $y] #]
    if {$item eq "" || $column eq ""} return
    set row [string range $item 3 end]
    lassign [.pathPlanning.view bbox $item #$column] bx by bw bh
    if {![info exists bw]} return
    upvar #0 $pathPlan(array) cells
    set ::pathPlanValue ""
    if {[info exists cells($row,$column)]} { set ::pathPlanValue [string trim $cells($row,$column)] }
    destroy .pathPlanning.view.edit
    entry .pathPlanning.view.edit -textvariable ::pathPlanValue
    place .pathPlanning.view.edit -x $bx -y $by -width $bw -height $bh
    focus .pathPlanning.view.edit
    bind .pathPlanning.view.edit <Return> [list pathPlanCommit $row $column]
    bind .pathPlanning.view.edit <Escape> {destroy .pathPlanning.view.edit}
}

proc pathPlanCommit {row column} {
    global pathPlan
    destroy .pathPlanning.view.edit
    if {![pathPlanAlive]} {
        pathPlanForgetGone
        return
    }
    upvar #0 $pathPlan(array) cells
    set cells($row,$column) $::pathPlanValue
    ky tellObject $pathPlan(address) updateFromTable $pathPlan(array) $row,$column
    ky tellObject $pathPlan(address) refresh
    pathPlanRedraw
}
