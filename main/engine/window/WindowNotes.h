#ifndef KYRX_ENGINE_WINDOWNOTES_H
#define KYRX_ENGINE_WINDOWNOTES_H

#include <string>

class Window3D;

/// The notes as the windows know them: one store that every window shares
/// and draws over its view, whose flight to a note the windows' idle work
/// steps, whose times the time strip marks and into which the scene loads
/// notes files. The layer of the `ky` command installs the maker; windows
/// made without one have no notes.
class WindowNotes {
public:
    virtual ~WindowNotes() = default;

    /// Appends the notes of a notes file. Answers "" when it was read,
    /// else what was reported ("Error parsing ...").
    virtual std::string Load(const std::string& path) = 0;
    /// Draws the notes in the window.
    virtual void Draw(Window3D* window) = 0;
    /// One step of the flight to a note, while isMoving.
    virtual void move() = 0;
    virtual bool isMoving() const = 0;
    /// The window whose view the store captures and moves (its maker).
    virtual Window3D* getWindow() const = 0;
    /// The times of the notes in their order: ResetCursor, then
    /// GetNextTime until it answers 0.
    virtual void ResetCursor() = 0;
    virtual double GetNextTime() = 0;

    static void install(WindowNotes* (*make)(Window3D* window));
    /// A new store bound to the window, or null without a maker.
    static WindowNotes* make(Window3D* window);
};

#endif
