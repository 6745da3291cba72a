#ifndef KYRX_ENGINE_MODEL_OBJECTANNOUNCEMENTS_H
#define KYRX_ENGINE_MODEL_OBJECTANNOUNCEMENTS_H

#include <tcl.h>

#include <string>

/// The announcements of the children of one collection to the interface,
/// in the children's order. Where the interface has the command `addobjs`,
/// they go out together as `addobjs parent {id label class ...} count`
/// (when flushed, and at the latest when this ends); otherwise the children
/// announce themselves one by one (Object::publish). A parent of 0 is
/// "root". Without an interpreter nothing is announced. The list of a run
/// goes out as its text alone, so that what waits in the interface to be
/// taken into the object list holds no word of its own per child.
class ObjectAnnouncements {
public:
    explicit ObjectAnnouncements(int parentId);
    /// Sends what waits.
    ~ObjectAnnouncements();
    ObjectAnnouncements(const ObjectAnnouncements&) = delete;
    ObjectAnnouncements& operator=(const ObjectAnnouncements&) = delete;

    /// Whether the interface takes the announcements together.
    bool together() const { return together_; }
    int parentId() const { return parentId_; }
    /// Queues one child's announcement; false, with nothing done, where the
    /// interface does not take them together.
    bool add(int id, const std::string& label, const std::string& className);
    /// Sends what waits, so that an announcement made otherwise (a nested
    /// collection's) follows it.
    void flush();
    /// Forgets what waits, sending nothing (the parent is gone).
    void drop();

private:
    /// The queue goes out once it holds this many children.
    static const int mostWaiting = 500;

    Tcl_Interp* interp_;
    int parentId_;
    std::string parent_;
    bool together_;
    /// The list waiting (id, label, class per child), as Tcl list text.
    std::string waiting_;
    int count_;
    /// The class of the last child as a list element, shared by the
    /// children of one class that follow it.
    std::string lastClass_;
    std::string lastClassElement_;
};

#endif
