#ifndef KYRX_GLO_DISPLAYLIST_H
#define KYRX_GLO_DISPLAYLIST_H

namespace kyrx {
namespace glo {

/// A display list that caches compiled drawing. The list gets its OpenGL
/// name on the first Call or New and keeps it until destruction.
///
/// Protocol: if Call(true) returns true the cached drawing has run;
/// otherwise recording has begun, the caller draws and then End(true)
/// closes the list and runs it once.
///
/// A copy never shares the OpenGL list: copying yields a list of its own,
/// without a name, that records afresh (so containers may copy entries
/// without deleting one list twice). Moving hands the name over.
class DisplayList {
public:
    DisplayList() : name(0), rebuild(true) {}
    DisplayList(DisplayList const&) : name(0), rebuild(true) {}
    DisplayList(DisplayList&& other) noexcept : name(other.name), rebuild(other.rebuild)
    {
        other.name = 0;
        other.rebuild = true;
    }
    DisplayList& operator=(DisplayList const& other);
    virtual ~DisplayList();

    /// Without a name, creates one. Then, if the list must be recorded
    /// (new or after Rebuild), starts recording when `compile` is true and
    /// returns false; otherwise calls the list and returns true.
    bool Call(bool compile = true);

    /// Creates the name if there is none and starts recording.
    void New();

    /// Ends recording; with `call` runs the list once; the list is then
    /// up to date.
    void End(bool call = true);

    /// The next Call records again, into the same name.
    void Rebuild() { rebuild = true; }

    unsigned GetName() const { return name; }
    bool NeedsRebuild() const { return rebuild; }

private:
    unsigned name;
    bool rebuild;
};

} // namespace glo
} // namespace kyrx

#endif
