# Fresh tide readings for the tide grids. A tide grid told "update web"
# calls these two procedures with its address; each asks the tide service
# whose address dtTideSource(raw) or dtTideSource(predicted) holds for the
# readings of the days wanted, writes the answer where the grid reads that
# series (its "config raw" or "config predicted" path) and tells the grid
# to read it. In the service's address %b and %e stand for the first and
# the last time wanted, in seconds since 1970-01-01 (UTC), and %n for the
# grid's name; the service answers in the grid's series format: the sample
# count, the start time, the step in seconds, then the samples.
#
# The fetch runs in the background; a failure goes to bgerror.

package require http

if {![array exists dtTideSource]} {
    array set dtTideSource {raw {} predicted {}}
}

proc dtGetRawTides {address daysBack} {
    set now [clock seconds]
    dtFetchTides $address raw [expr {$now - $daysBack * 86400}] $now
}

proc dtGetPredictedTides {address daysBack daysAhead} {
    set now [clock seconds]
    dtFetchTides $address predicted [expr {$now - $daysBack * 86400}] [expr {$now + $daysAhead * 86400}]
}

proc dtFetchTides {address series begin end} {
    global dtTideSource
    set source $dtTideSource($series)
    if {$source eq {}} {
        error "No tide service for the $series tides: set dtTideSource($series) to its address"
    }
    set name [lindex [split $address .] end]
    set url [string map [list %b $begin %e $end %n $name] $source]
    set file [ky tellObject $address config $series]
    http::geturl $url -timeout 60000 -command [list dtTidesArrived $address $series $file]
}

proc dtTidesArrived {address series file token} {
    set status [http::status $token]
    set code [http::ncode $token]
    set body [http::data $token]
    http::cleanup $token
    if {$status ne {ok} || $code != 200} {
        bgerror "The $series tides for $address could not be fetched: $status $code"
        return
    }
    if {[catch {
        set out [open $file.part w]
        puts -nonewline $out $body
        close $out
        file rename -force $file.part $file
    } message]} {
        bgerror "The $series tides for $address could not be written to $file: $message"
        return
    }
    ky tellObject $address update $series
}
