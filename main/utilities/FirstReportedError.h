#ifndef KYRX_UTILITIES_FIRSTREPORTEDERROR_H
#define KYRX_UTILITIES_FIRSTREPORTEDERROR_H

#include <string>

/// While it lives, notes the first error the program reports on this thread
/// (through the one channel, as a whole message), so that a caller can give
/// the reason of a failure it only sees as a result code. The message still
/// goes where every message goes. Scopes nest: an inner one hears first, and
/// when it ends hands what it heard to the outer one if that heard nothing.
class FirstReportedError {
public:
    FirstReportedError();
    ~FirstReportedError();
    FirstReportedError(const FirstReportedError&) = delete;
    FirstReportedError& operator=(const FirstReportedError&) = delete;

    /// The first error's text, without its line end; empty when none came.
    const std::string& text() const { return heard; }

    /// Forgets what was heard: it is not handed on to the outer scope.
    void forget() { heard.clear(); }
    /// Takes the text as the first error heard, in place of what was.
    void replace(const std::string& text);

    /// Called by the channel for each whole error message of this thread.
    static void hear(const std::string& text);

private:
    std::string heard;
    FirstReportedError* outer;
};

#endif
