#ifndef KYRX_ENGINE_LINKAGECURSOR_H
#define KYRX_ENGINE_LINKAGECURSOR_H

#include "engine/model/Object.h"

class InputInfo;
class PosableStateBase;

/// What the windows know of the 3-D cursor they share: an object that
/// follows the mouse into the scene or a pose, with a distance read-out.
/// The object types provide it and install how it is made; the windows
/// never name the type.
class LinkageCursor : public Object {
public:
    using Object::Object;

    /// A new cursor of the installed kind; null before one is installed.
    static LinkageCursor* make() { return maker ? maker() : nullptr; }
    static void installMaker(LinkageCursor* (*made)()) { maker = made; }

    /// With an event: the next draw recomputes from its window and
    /// position. Null freezes the cursor.
    virtual void updateUsing(InputInfo* event) = 0;
    /// Follows the translations of the pose (null: none).
    virtual void coupleTo(PosableStateBase* pose) = 0;
    virtual bool toggleShowDistance() = 0;

private:
    static inline LinkageCursor* (*maker)() = nullptr;
};

#endif
