# Panels fed by the program: the object list and its context menus, the
# information panel, the options and textures menus, the tool list and the
# navigation read-outs.

# createObjectMenu class {label command label command ...}: the context menu
# of one object type. Commands are told to the object; "attribute panel
# show" is ours. A pair with an empty label is a separator.
proc createObjectMenu {class description} {
    global kyObjectMenu
    set kyObjectMenu($class) $description
}

proc kyMenuName {class} {
    return .objectMenu[regsub -all {[^A-Za-z0-9_]} $class _]
}

# addobj end root|parentId id label class
# removeobj id
# The program announces each object as it is added and each one as it is
# destroyed; the list takes the announcements in, in their order, in the
# idle cycles that follow, at most kyObjectListBatch objects a cycle, so
# that a cell of many thousand features is drawn before its entries are
# all in the list, and the program answers between batches. Asking the list
# anything (its command, see kyObjectListMake) first takes in everything
# waiting.
set kyObjectListChanges {}
# Each announcement is queued where it is made, as six words (a removal
# padded with dashes), so that queuing one makes no list of its own (a
# large cell makes tens of thousands); a run of many children (a large
# cell's features, or a scene's objects announced one after another) is
# queued in runs of at most kyObjectListBatch.
set kyObjectListBatch 500
# Whether the next idle cycle is to take some in (asked once at a time).
set kyObjectListAsked 0
# Announcements at the end of one parent that follow one another (a
# scene's objects) wait as one open run, its list {id label class ...} as
# text, so that they hold no word of their own while they wait; the run is
# queued as an "adds" run once another announcement comes, once it holds
# kyObjectListBatch objects, or when the queue is read.
set kyObjectListRun {}
set kyObjectListRunCount 0
set kyObjectListRunParent {}
proc addobj {where parent id label class} {
    # Queued here rather than through kyObjectListQueue: a large cell makes
    # tens of thousands of these calls.
    global kyObjectListRun kyObjectListRunCount kyObjectListRunParent kyObjectListBatch kyObjectListAsked
    if {!$kyObjectListAsked} { kyObjectListAsk }
    if {$where ne "end"} {
        kyObjectListQueue add $where $parent $id $label $class
        return
    }
    if {$kyObjectListRunCount && ($parent ne $kyObjectListRunParent || $kyObjectListRunCount >= $kyObjectListBatch)} {
        kyObjectListCloseRun
    }
    set kyObjectListRunParent $parent
    append kyObjectListRun " " [list $id $label $class]
    incr kyObjectListRunCount
    return
}

# Queues the open run of addobj, if any. As the queue's read trace it runs
# before every lappend to the queue and every look at it, so that the run
# keeps its place among the announcements.
proc kyObjectListCloseRun {args} {
    global kyObjectListChanges kyObjectListRun kyObjectListRunCount kyObjectListRunParent
    if {!$kyObjectListRunCount} { return }
    # Emptied first: the queue's read trace, fired by the lappend, then
    # finds nothing to queue.
    set run $kyObjectListRun
    set count $kyObjectListRunCount
    set kyObjectListRun {}
    set kyObjectListRunCount 0
    lappend kyObjectListChanges adds end $kyObjectListRunParent $run $count -
}
trace add variable kyObjectListChanges read kyObjectListCloseRun

# addobjs parentId {id label class ...} ?count?: the announcements of many
# children of one parent at once (a layer's features), taken in as the same
# announcements one by one would be. They are queued as runs of six words,
# "adds end parent {id label class ...} count -". Given the count of
# children, the run is queued as it came, its list left as text until it is
# taken in (the program's runs are short, and a large cell's words would
# otherwise all wait at once); without it a long list is queued in runs of
# at most kyObjectListBatch.
proc addobjs {parent objects {count {}}} {
    global kyObjectListChanges kyObjectListBatch kyObjectListAsked
    if {$count eq {}} {
        set count [expr {[llength $objects] / 3}]
        set run $kyObjectListBatch
    } else {
        set run $count
    }
    if {$count == 0} { return }
    if {!$kyObjectListAsked} { kyObjectListAsk }
    if {$count <= $run} {
        lappend kyObjectListChanges adds end $parent $objects $count -
        return
    }
    for {set at 0} {$at < $count} {incr at $run} {
        set n [expr {min($run, $count - $at)}]
        set first [expr {3 * $at}]
        lappend kyObjectListChanges adds end $parent [lrange $objects $first [expr {$first + 3 * $n - 1}]] $n -
    }
    return
}

proc removeobj {id} {
    kyObjectListQueue remove - - $id - -
}

proc kyObjectListQueue {change where parent id label class} {
    global kyObjectListChanges kyObjectListAsked
    if {!$kyObjectListAsked} { kyObjectListAsk }
    lappend kyObjectListChanges $change $where $parent $id $label $class
    return
}

proc kyObjectListAsk {} {
    set ::kyObjectListAsked 1
    after idle kyObjectListCycle
}

# One idle cycle's share of the waiting announcements: those of
# kyObjectListBatch objects, then the next cycle is asked for if more wait.
proc kyObjectListCycle {} {
    global kyObjectListBatch
    set ::kyObjectListAsked 0
    if {[kyObjectListUpdate $kyObjectListBatch] && !$::kyObjectListAsked} { kyObjectListAsk }
}

# Applies the waiting announcements to the list, in their order: all of
# them, or with a count, those of that many objects (a run of children
# counting as many). Returns whether any still wait.
proc kyObjectListUpdate {{most {}}} {
    global kyObjectListChanges
    if {$most eq {}} {
        # A share at a time, so that the words of one share are let go of
        # before those of the next are made.
        while {[kyObjectListUpdate $::kyObjectListBatch]} {}
        return 0
    }
    if {![llength $kyObjectListChanges]} { return 0 }
    # Whole announcements up to the count; a run of children that would
    # pass it gives its first ones, the rest waiting first in line.
    set taken 0
    set end 0
    set part {}
    set rest {}
    foreach {change where parent id label class} $kyObjectListChanges {
        set n [expr {$change eq "adds" ? $label : 1}]
        if {$change eq "adds" && $taken + $n > $most} {
            set k [expr {$most - $taken}]
            set part [list adds $where $parent [lrange $id 0 [expr {3 * $k - 1}]] $k -]
            set rest [list adds $where $parent [lrange $id [expr {3 * $k}] end] [expr {$n - $k}] -]
            break
        }
        incr end 6
        incr taken $n
        if {$taken >= $most} { break }
    }
    set changes [list {*}[lrange $kyObjectListChanges 0 [expr {$end - 1}]] {*}$part]
    if {[llength $part]} { incr end 6 }
    set kyObjectListChanges [list {*}$rest {*}[lrange $kyObjectListChanges $end end]]
    if {![llength [info commands ::kyObjectTree]]} {
        if {[lsearch -exact -stride 6 -index 0 $changes remove] >= 0} { kyObjectsGone }
        return [expr {[llength $kyObjectListChanges] > 0}]
    }
    set tree ::kyObjectTree
    # A run of announcements under one parent (a layer's features) looks
    # the parent up once: an addition takes out no item but its own (and
    # what lies below it), never its parent.
    set lastParent {}
    set parentItem {}
    set removed 0
    foreach {change where parent id label class} $changes {
        if {$change eq "remove"} {
            kyObjectListRemove $tree obj$id
            set lastParent {}
            set removed 1
            continue
        }
        if {$parent ne $lastParent} {
            set parentItem {}
            # A parent that waits itself gets its row first.
            if {$parent ne "root" && ![$tree exists obj$parent] && [array size ::kyObjectListHeld]} {
                kyObjectListShowAllHeld $tree
            }
            if {$parent ne "root" && [$tree exists obj$parent]} {
                set parentItem obj$parent
            }
            set lastParent $parent
        }
        if {$change eq "adds"} {
            set objects $id
            set n $label
        } else {
            set objects [list $id $label $class]
            set n 1
        }
        if {$parentItem ne {} && [kyObjectListHold $tree $parentItem $where $objects $n]} { continue }
        kyObjectListInsert $tree $parentItem $where $objects
    }
    if {$removed} { kyObjectsGone }
    return [expr {[llength $kyObjectListChanges] > 0}]
}

# Puts the objects {id label class ...} into the list under the item (the
# top level for {}) at the place.
proc kyObjectListInsert {tree parentItem where objects} {
    global kyObjectClassName
    # The objects of a class share one value list, the class word in it.
    set lastClass {}
    set values {}
    foreach {id label class} $objects {
        if {$class ne $lastClass} {
            if {![info exists kyObjectClassName($class)]} { set kyObjectClassName($class) [list $class] }
            set values $kyObjectClassName($class)
            set lastClass $class
        }
        # An object announced again is taken out and put in anew. The list
        # refuses an identifier it holds before it changes anything.
        if {[catch {$tree insert $parentItem $where -id obj$id -text $label -values $values -open 1}]} {
            if {[$tree exists obj$id]} { kyObjectListDelete $tree obj$id }
            $tree insert $parentItem $where -id obj$id -text $label -values $values -open 1
        }
    }
}

# The windows that show an object close when it has gone.
proc kyObjectsGone {} {
    kyAttributePanelsForgetGone
    pathPlanForgetGone
}

# A parent that comes to hold more than kyObjectListOpenMost children (a
# chart's layer of thousands of features) is shown closed, and the rows of
# its children not yet in the list wait, as the text they were announced in,
# until it is opened or the list is asked about one of them: a row costs
# the list some 350 bytes, the text some 30. While they wait the parent has
# one row below it, kyObjectListWaitRow, so that it can be opened.
# kyObjectListHeld(item) holds the children {id label class ...} waiting
# under the item. An object announced again is taken out and put in anew,
# waiting or not: one waiting whose row is there when the rows are made was
# announced again since, and waits no more; kyObjectListGone(obj<id>) holds
# those taken out while waiting. (The program announces each object once.
# One announced again while it waits, not taken out between, may still come
# where it first waited: when it is then taken out, or when it waits under
# another closed parent too and the first is opened before it.) An item
# whose waiting rows have been made, kyObjectListShown(item), is not closed
# again.
set kyObjectListOpenMost 200
array set kyObjectListHeld {}
array set kyObjectListGone {}
array set kyObjectListShown {}

proc kyObjectListWaitRow {parentItem} { return kyWaiting$parentItem }

# Takes the announcement of count children {id label class ...} under the
# item into its waiting children where it has them or now comes to hold
# more than kyObjectListOpenMost. Answers whether it did.
proc kyObjectListHold {tree parentItem where objects count} {
    global kyObjectListHeld kyObjectListGone kyObjectListOpenMost kyObjectListShown
    if {$where ne "end" || [info exists kyObjectListShown($parentItem)]} {
        kyObjectListShowHeld $tree $parentItem
        return 0
    }
    if {![info exists kyObjectListHeld($parentItem)]} {
        if {$count + [llength [$tree children $parentItem]] <= $kyObjectListOpenMost} { return 0 }
        set kyObjectListHeld($parentItem) {}
        $tree item $parentItem -open 0
        $tree insert $parentItem end -id [kyObjectListWaitRow $parentItem] -text ...
    }
    set gone [array size kyObjectListGone]
    foreach {id label class} $objects {
        # Taken out while it waited and now announced again: the rows that
        # wait are made first, so that it comes once, as announced last.
        if {$gone && [info exists kyObjectListGone(obj$id)]} {
            kyObjectListShowAllHeld $tree
            return 0
        }
        if {[$tree exists obj$id]} { kyObjectListDelete $tree obj$id }
    }
    append kyObjectListHeld($parentItem) " " $objects
    return 1
}

# Makes the rows of the item's waiting children.
proc kyObjectListShowHeld {tree parentItem} {
    global kyObjectListHeld kyObjectListGone kyObjectListShown
    if {![info exists kyObjectListHeld($parentItem)]} { return }
    set objects $kyObjectListHeld($parentItem)
    unset kyObjectListHeld($parentItem)
    if {[$tree exists [kyObjectListWaitRow $parentItem]]} { $tree delete [kyObjectListWaitRow $parentItem] }
    if {![$tree exists $parentItem]} { return }
    set kyObjectListShown($parentItem) 1
    set kept {}
    set gone [array size kyObjectListGone]
    foreach {id label class} $objects {
        if {[$tree exists obj$id] || ($gone && [info exists kyObjectListGone(obj$id)])} { continue }
        lappend kept $id $label $class
    }
    kyObjectListInsert $tree $parentItem end $kept
    if {![array size kyObjectListHeld]} { array unset kyObjectListGone }
}

proc kyObjectListShowAllHeld {tree} {
    foreach parentItem [array names ::kyObjectListHeld] { kyObjectListShowHeld $tree $parentItem }
}

# Takes the item out of the list: its row, or, where it is a waiting child,
# its place among them.
proc kyObjectListRemove {tree item} {
    if {[$tree exists $item]} {
        kyObjectListDelete $tree $item
    } elseif {[array size ::kyObjectListHeld]} {
        set ::kyObjectListGone($item) 1
    }
}

# Deletes the item's row and what lies below it, with the waiting children
# of the rows it takes.
proc kyObjectListDelete {tree item} {
    global kyObjectListHeld kyObjectListGone kyObjectListShown
    set parent [llength [$tree children $item]]
    $tree delete $item
    if {!$parent} { return }
    foreach parentItem [array names kyObjectListHeld] {
        if {![$tree exists $parentItem]} { unset kyObjectListHeld($parentItem) }
    }
    foreach parentItem [array names kyObjectListShown] {
        if {![$tree exists $parentItem]} { unset kyObjectListShown($parentItem) }
    }
    if {![array size kyObjectListHeld]} { array unset kyObjectListGone }
}

# Makes the waiting rows a command of the list names: the children of the
# item it asks for or opens, or, for a command that names an item the list
# does not hold, every waiting row.
proc kyObjectListShowNamed {args} {
    global kyObjectListHeld
    set tree ::kyObjectTree
    set word [lindex $args 0]
    switch -- $word {
        children {
            set item [lindex $args 1]
            if {$item eq {} || [$tree exists $item]} {
                kyObjectListShowHeld $tree $item
                return
            }
        }
        item {
            set item [lindex $args 1]
            if {[info exists kyObjectListHeld($item)]} {
                foreach {option value} [lrange $args 2 end] {
                    if {$option eq "-open" && [string is true -strict $value]} {
                        kyObjectListShowHeld $tree $item
                        return
                    }
                }
                return
            }
        }
        bbox - delete - detach - exists - focus - index - move - next - parent - prev - see - selection - set - tag {}
        default { return }
    }
    foreach words [lrange $args 1 end] {
        if {[catch {llength $words}]} { continue }
        foreach item $words {
            if {[string match obj* $item] && ![$tree exists $item]} {
                kyObjectListShowAllHeld $tree
                return
            }
        }
    }
}

# Makes the tree widget the object list: its command takes in the waiting
# announcements before it answers, and makes the waiting rows it is asked
# about, so whatever asks the list finds every object announced so far.
proc kyObjectListMake {tree} {
    rename $tree ::kyObjectTree
    proc ::$tree {args} {
        kyObjectListUpdate
        if {[array size ::kyObjectListHeld]} { kyObjectListShowNamed {*}$args }
        tailcall ::kyObjectTree {*}$args
    }
}

# postObjectMenu identOrTree class label x y {}: the context menu of an
# object, over a view (by its identifier) or over the object list.
proc postObjectMenu {where class label x y extra} {
    global kyObjectMenu toglPath kyMenuObjectId
    set m [kyMenuName $class]
    destroy $m
    menu $m -tearoff 0
    $m add command -label $label -state disabled
    $m add separator
    # Posted by the program, the menu is for the object it then selects.
    unset -nocomplain kyMenuObjectId
    if {[info exists kyObjectMenu($class)]} {
        foreach {entry command} $kyObjectMenu($class) {
            if {$entry eq "" && $command eq ""} {
                $m add separator
            } elseif {$command eq "attribute panel show"} {
                $m add command -label $entry -command [list kyMenuAttributes $label]
            } else {
                $m add command -label $entry -command [list kyTellMenuObject $command]
            }
        }
    }
    if {[info exists toglPath($where)]} {
        set w $toglPath($where)
    } elseif {[winfo exists $where]} {
        set w $where
    } else {
        set w .
    }
    tk_popup $m [expr {[winfo rootx $w] + $x}] [expr {[winfo rooty $w] + $y}]
}

# The object of the last menu (the one picked in the list, or else the
# selected object), told a command through ky.
proc kyTellMenuObject {command} {
    global kyMenuObjectId
    if {[info exists kyMenuObjectId]} {
        set call [list ky tellObject $kyMenuObjectId {*}$command]
    } else {
        set call [list ky tellSelectedObject {*}$command]
    }
    if {[catch $call message]} { kyShowError $message }
}

# The attribute panel of the last menu's object: its pose's address is the
# object's name (getName); a menu posted by the program is for the object it
# has just selected. Only an object that has no address is looked for by its
# label.
proc kyMenuAttributes {label} {
    global kyMenuObjectId
    if {[info exists kyMenuObjectId]} {
        set call [list ky tellObject $kyMenuObjectId getName]
    } else {
        set call [list ky tellSelectedObject getName]
    }
    if {[catch $call address] || $address eq ""} { set address $label }
    if {[catch {ky tellObject $address attribute panel show} message]} { kyShowError $message }
}

# attributePanel address show|hide|close: the panel of a pose's named
# attributes, one window for each pose. Each row shows an attribute's value;
# Return in a row writes what it holds to the attribute, Refresh reads them
# all again. A value that cannot be read or written says so in its row. A
# panel closes itself once its pose's address has gone with its object.
array set kyAttributePanels {}
proc attributePanel {address word} {
    set w [kyAttributePanel $address [expr {$word eq "show"}]]
    switch -- $word {
        show {
            if {![winfo exists $w]} {
                toplevel $w
                wm title $w "Attributes: $address"
                ttk::frame $w.rows
                ttk::frame $w.buttons
                ttk::button $w.buttons.refresh -text Refresh -command [list kyAttributesRead $w $address]
                ttk::button $w.buttons.close -text Close -command [list destroy $w]
                pack $w.buttons.refresh $w.buttons.close -side left
                pack $w.rows -side top -fill both -expand 1
                pack $w.buttons -side bottom -fill x
            }
            kyAttributesRead $w $address
            wm deiconify $w
            raise $w
        }
        hide { if {$w ne ""} { wm withdraw $w } }
        close { if {$w ne ""} { destroy $w } }
        default { error "usage: attribute panel {show | hide | close}" }
    }
    return
}

# The panel window of an address: "" when it has none and none is to be
# made. Each address has a window of its own, also where two addresses
# spell the same window name.
proc kyAttributePanel {address make} {
    global kyAttributePanels
    if {[info exists kyAttributePanels($address)] && [winfo exists $kyAttributePanels($address)]} {
        return $kyAttributePanels($address)
    }
    unset -nocomplain kyAttributePanels($address)
    if {!$make} { return "" }
    set base .attributes[regsub -all {[^A-Za-z0-9_]} $address _]
    set w $base
    for {set n 2} {[winfo exists $w]} {incr n} { set w ${base}_$n }
    set kyAttributePanels($address) $w
    return $w
}

# Closes the panels whose address no longer names anything.
proc kyAttributePanelsForgetGone {} {
    global kyAttributePanels
    foreach {address w} [array get kyAttributePanels] {
        if {![winfo exists $w]} {
            unset kyAttributePanels($address)
        } elseif {[catch {ky address exists $address} found] || !$found} {
            destroy $w
            unset kyAttributePanels($address)
        }
    }
}

proc kyAttributesRead {w address} {
    set rows $w.rows
    foreach child [winfo children $rows] { destroy $child }
    set count [ky tellObject $address attribute count]
    for {set i 0} {$i < $count} {incr i} {
        set name [ky tellObject $address attribute name $i]
        ttk::label $rows.l$i -text $name
        ttk::entry $rows.e$i -width 24
        if {[catch {ky tellObject $address attribute value $i} value]} {
            set value "($value)"
        }
        $rows.e$i insert 0 $value
        bind $rows.e$i <Return> [list kyAttributeWrite $w $address $i]
        grid $rows.l$i $rows.e$i -sticky w -padx 2 -pady 1
    }
}

proc kyAttributeWrite {w address index} {
    set entry $w.rows.e$index
    if {[catch {ky tellObject $address attribute value $index [$entry get]} message]} {
        $entry delete 0 end
        $entry insert 0 "($message)"
        return
    }
    kyAttributesRead $w $address
}

proc kyTreeMenu {tree x y rootX rootY} {
    global kyMenuObjectId
    set item [$tree identify item $x $y]
    if {$item eq "" || [string match kyWaiting* $item]} { return }
    # Selecting explains the object; one already selected is shown already.
    if {[$tree selection] ne [list $item]} { $tree selection set $item }
    set id [string range $item 3 end]
    if {![$tree exists $item]} { return }
    set class [lindex [$tree item $item -values] 0]
    set label [$tree item $item -text]
    postObjectMenu $tree $class $label [expr {$rootX - [winfo rootx $tree]}] \
        [expr {$rootY - [winfo rooty $tree]}] {}
    set kyMenuObjectId $id
}

proc kyTreeSelect {tree} {
    global kyMenuObjectId
    set item [lindex [$tree selection] 0]
    if {$item eq "" || [string match kyWaiting* $item]} { return }
    set kyMenuObjectId [string range $item 3 end]
    # The panel shows the selected object's lines, and only its.
    clearObjectInfo
    if {[string is integer -strict $kyMenuObjectId]} {
        catch {ky explainobject $kyMenuObjectId}
    } else {
        # Listed by its address (the navigation interface's panel).
        catch {ky tellObject $kyMenuObjectId info}
    }
}

# The information panel of the selected object. The program reads the count
# of clearings to know that the objects it described are no longer shown.
proc clearObjectInfo {} {
    incr ::objectInfoClears
    set t .pane.side.info.text
    $t configure -state normal
    $t delete 1.0 end
    $t configure -state disabled
    return
}
proc appendObjectInfo {text} {
    set t .pane.side.info.text
    $t configure -state normal
    $t insert end $text
    $t configure -state disabled
    # The panel stays where it is: after a clearing, at the top of the
    # object's first lines (its type and name).
    return
}

# addOption {} adds a separator.
# Kinds: cascade (values: label value pairs, as radio buttons; the pairs come
# as one flat list or as a list of two-element lists), checkbutton,
# radiobutton (values: the value), command (values: the command).
# addOption label ?kind values variable? ?onValue offValue group?: an entry
# of the options menu. A cascade without values and with a variable names a
# group of entries; entries given that group go into its cascade, and a
# checkbutton's values are then the command it runs when toggled.
proc addOption {label {kind {}} {values {}} {variable {}} args} {
    set m .menubar.options
    if {$label eq "" && $kind eq ""} {
        $m add separator
        return
    }
    lassign $args onValue offValue group
    if {$group ne "" && [info exists ::optionGroup($group)] && [winfo exists $::optionGroup($group)]} {
        set m $::optionGroup($group)
    }
    switch -- $kind {
        cascade {
            set sub $m.c[$m index end]
            regsub -all {[^A-Za-z0-9_.]} $sub _ sub
            if {[winfo exists $sub]} { destroy $sub }
            menu $sub -tearoff 0
            # Pairs given as lists of their own (every element a label and
            # a value) are laid out flat; in a flat list every other element
            # is a value, a single number.
            set pairs $values
            if {[llength $values] > 0} {
                set nested 1
                foreach pair $values {
                    if {[catch {llength $pair} n] || $n != 2} { set nested 0; break }
                }
                if {$nested} {
                    set pairs {}
                    foreach pair $values { lappend pairs {*}$pair }
                }
            }
            foreach {entry value} $pairs {
                $sub add radiobutton -label [string trim $entry] -value $value -variable ::$variable
            }
            $m add cascade -label $label -menu $sub
            if {$values eq "" && $variable ne ""} {
                set ::optionGroup($variable) $sub
            }
        }
        radiobutton {
            $m add radiobutton -label $label -value $values -variable ::$variable
        }
        command {
            $m add command -label $label -command $values
        }
        default {
            if {[llength $args] >= 2} {
                $m add checkbutton -label [string trim $label] -variable ::$variable \
                    -onvalue $onValue -offvalue $offValue -command $values
            } else {
                $m add checkbutton -label $label -variable ::$variable
            }
        }
    }
    return
}

# redisplay: every view draws itself again.
proc redisplay {} {
    if {![array exists ::toglPath]} return
    foreach {name path} [array get ::toglPath] {
        if {[winfo exists $path]} { catch {$path postredisplay} }
    }
}

# addtexture "id - label": a texture of the scene, as an entry of the
# Textures menu whose cascade opens a colour table in the colour-table editor
# or the colour key, makes the texture the default of every object without
# one of its own, or saves it (kyTextureMenu, dialogs.tcl).
proc addtexture {entry} {
    set id [lindex [split $entry] 0]
    set sub .menubar.textures.t[regsub -all {[^A-Za-z0-9_]} $id _]
    # A texture announced again keeps one entry: its old one leaves.
    removetexture $id
    menu $sub -tearoff 0
    kyTextureMenu $sub $id $entry
    .menubar.textures add cascade -label $entry -menu $sub
    return
}

# removetexture id: the texture has left the scene; its entry leaves the
# Textures menu.
proc removetexture {id} {
    set sub .menubar.textures.t[regsub -all {[^A-Za-z0-9_]} $id _]
    if {![winfo exists .menubar.textures]} return
    for {set i [.menubar.textures index end]} {$i ne "none" && $i >= 0} {incr i -1} {
        if {[.menubar.textures type $i] eq "cascade" && [.menubar.textures entrycget $i -menu] eq $sub} {
            .menubar.textures delete $i
        }
    }
    destroy $sub
    return
}

# addTool ?name key?: a tool of the palette; with no arguments a gap. The
# Tools menu arms a tool as its hotkey would: the key goes to the main view.
proc addTool {args} {
    global kyTools
    lappend kyTools $args
    set m .menubar.tools
    if {![winfo exists $m]} {
        menu $m -tearoff 0
        .menubar add cascade -label Tools -underline 0 -menu $m
    }
    if {[llength $args] < 2} {
        $m add separator
        return
    }
    lassign $args name key
    $m add command -label $name -accelerator $key -command [list kyArmTool $key]
    return
}
proc kyArmTool {key} {
    global toglPath
    if {![info exists toglPath(main)]} { return }
    set code [scan $key %c]
    $toglPath(main) keyboard 0 0 0 $key 0 $code
    $toglPath(main) keyboard 0 0 0 $key 1 $code
    return
}

# A read-out's label takes a text only when it differs from the one shown:
# Tk measures and draws a label again at every configure, and a moving view
# tells its whole pose every frame, most of it as it was.
proc kyShowText {w text} {
    if {[$w cget -text] ne $text} { $w configure -text $text }
}
# Navigation read-outs. Every view tells its own pose; the status bar shows
# the main view's, not that of an inset or the overview.
proc setWorkspaceLocation {ident text} {
    if {$ident eq "main"} { kyShowText .status.location $text }
}
proc setWorkspaceHeading {ident text} {
    if {$ident eq "main"} { kyShowText .status.heading $text }
}
proc setWorkspacePitch {ident text} {
    if {$ident eq "main"} { kyShowText .status.pitch $text }
}
# The pointer (or, in the hb interface, the view) in degrees; where the scene
# has no geographic reference the program sends no texts, and the numbers
# are the scene coordinates y and x, shown as x, y.
proc updateLatLon {latDeg latText lonDeg lonText lat lon} {
    if {![winfo exists .status.latlon]} { return }
    if {$latText eq "" && $lonText eq ""} {
        kyShowText .status.latlon [format "%.2f, %.2f" $lon $lat]
    } else {
        kyShowText .status.latlon "$latText $lonText"
    }
}
# The depth, distance and bearing under the pointer go into their fields of
# the navigation interface's status bar; every read-out is also kept in
# kyReadout by the name of its procedure (the route's bearing and time to
# go, fixed values the program sends, are shown nowhere).
proc kyShowReadout {name field text} {
    set ::kyReadout($name) $text
    if {$field ne "" && [winfo exists .status.$field]} { kyShowText .status.$field $text }
}
proc updateDepth {text} { kyShowReadout updateDepth depth $text }
proc updateDistance {text} { kyShowReadout updateDistance distance $text }
proc updateBearing {text} { kyShowReadout updateBearing bearing $text }
proc updaterBearing {text} { kyShowReadout updaterBearing {} $text }
proc updateETR {text} { kyShowReadout updateETR {} $text }

# The side panel of the navigation interface.
proc paneForget {index} {
    if {[llength [.pane panes]] > $index} { .pane forget $index }
}
proc panePack {w index} {
    if {[lsearch -exact [.pane panes] $w] >= 0} return
    # A pane can only go before one that is there; past the last it is added.
    if {$index < [llength [.pane panes]]} {
        .pane insert $index $w -weight 1
    } else {
        .pane add $w -weight 1
    }
}

# The navigation interface is told of no objects as they come and go: it
# lists the scene's objects itself, from their addresses, while it idles.
# Items are named by the object's address, which ky tellObject takes too.
proc kyListObjectsByAddress {} {
    global objframe kyObjectClass
    set tree $objframe.objects.listframe.objTree
    set found {}
    kyListChildObjects $tree {} .Posable.Object found
    foreach item [$tree children {}] { kyUnlistMissing $tree $item $found }
    after 1000 [list after idle kyListObjectsByAddress]
}

proc kyListChildObjects {tree parentItem address foundVar} {
    global kyObjectClass
    upvar 1 $foundVar found
    if {[catch {ky address list $address} children]} { return }
    foreach child $children {
        # The window's 3-D cursor is no object of the scene.
        if {[catch {ky tellObject $child objectType} class] || $class eq "CursorObject"} { continue }
        lappend found obj$child
        if {![$tree exists obj$child]} {
            set label [lindex [split $child .] end]
            $tree insert $parentItem end -id obj$child -text $label -values [list $class] -open 1
            set kyObjectClass($child) [list $class $label]
        }
        kyListChildObjects $tree obj$child $child found
    }
}

proc kyUnlistMissing {tree item found} {
    global kyObjectClass
    if {$item ni $found} {
        $tree delete $item
        unset -nocomplain kyObjectClass([string range $item 3 end])
        return
    }
    foreach child [$tree children $item] { kyUnlistMissing $tree $child $found }
}
