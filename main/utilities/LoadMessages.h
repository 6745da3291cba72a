#ifndef KYRX_UTILITIES_LOADMESSAGES_H
#define KYRX_UTILITIES_LOADMESSAGES_H

#include "utilities/FirstReportedError.h"
#include "utilities/Report.h"

#include <string>
#include <vector>

/// While it lives, the messages that one load of a file reports on this
/// thread, so that a failed load says one line and a good one says what it
/// always said. The names of files being read (information) and errors are
/// held back in their order; a warning, which does not end a load, goes out
/// at once with what was held before it; notices and debug traces are not
/// held. The load then ends in one of two ways:
/// - succeeded: what was held is told, in order (to the load around this
///   one, when there is one, which holds it in turn);
/// - failed: one line is told (held by the load around this one, in its
///   place), the first error held (it names the file and what failed), or
///   the given line when none was; nothing more when an error of this
///   load went out already (one told before a warning). That line is the
///   first error a FirstReportedError around the load hears.
/// A load that ends none of these ways has succeeded. Loads nest.
///
/// A load of one element of a file read on past it (an Object of a scene)
/// is a part of the file's load: what it ends with are lines of their own
/// in the file's load, each a failure of its own. The one line of a part
/// that failed, and the errors of one that succeeded, are told with the
/// file's load whichever way that ends: a scene that makes nothing tells
/// the failure of each of its elements, and the first error of its own.
class LoadMessages {
public:
    /// Whether warnings are held too: for a library that warns of what
    /// then makes it fail (GDAL).
    enum class Warnings { Told,
                          Held };
    /// A load of a file (or of whatever a file names), or of a part of one.
    enum class Kind { File,
                      Part };
    explicit LoadMessages(Warnings warnings = Warnings::Told, Kind kind = Kind::File);
    ~LoadMessages();
    LoadMessages(const LoadMessages&) = delete;
    LoadMessages& operator=(const LoadMessages&) = delete;

    void succeeded();
    /// Answers the line told ("" when nothing was). A non-empty `instead`
    /// is told in place of every error held (the file is missing: what the
    /// readers said of it follows from that).
    std::string failed(const std::string& otherwise, const std::string& instead = std::string());

    /// Ends the load telling nothing of what it held: its caller says what
    /// failed in a line of its own (that gives the reason a library or the
    /// reader it called reported, in its own words). Answers the first error held,
    /// else the first warning, for that line. The errors held are not the
    /// first error a FirstReportedError around the load hears either.
    std::string toldByCaller();

    /// Called by the channel for each message of this thread: whether it
    /// is held (and so not to be written now).
    static bool holds(Severity severity, const std::string& text, bool whole);

private:
    struct Held {
        Severity severity;
        std::string text;
        bool whole;
        // A line of a part of this load, told whatever the load ends with.
        bool ownLine = false;
    };
    void end();
    void tellHeld();
    static void tell(const Held& message);

    // Errors the load held, to forget when its caller tells them.
    FirstReportedError heard;
    std::vector<Held> held;
    bool holdsWarnings;
    bool part;
    bool errorTold = false;
    bool ended = false;
    LoadMessages* outer;
};

#endif
