#ifndef KYRX_ENGINE_DELETIONWATCH_H
#define KYRX_ENGINE_DELETIONWATCH_H

/// Tells code that calls out (to a pose's user, to the relationship manager)
/// whether the object it works for was deleted meanwhile: a user may delete
/// a pose, or a coupling, on hearing of a change. The object keeps the head
/// of the watches set on it and, when deleted, calls objectGone(head).
///
///     DeletionWatch watch(watching);
///     user->PoseChanged(this, mask);
///     if (watch.gone()) return;
class DeletionWatch {
public:
    // A watch lives on its caller's stack and takes itself off the list in
    // its destructor; GCC sees only the stored address of a local.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    explicit DeletionWatch(DeletionWatch*& head) : head(head), outer(head) { head = this; }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    ~DeletionWatch()
    {
        if (!deleted) head = outer;
    }
    DeletionWatch(const DeletionWatch&) = delete;
    DeletionWatch& operator=(const DeletionWatch&) = delete;

    bool gone() const { return deleted; }
    /// Marks every watch on the object as gone; the object is being deleted.
    static void objectGone(DeletionWatch* head)
    {
        for (DeletionWatch* w = head; w; w = w->outer) w->deleted = true;
    }

private:
    DeletionWatch*& head;
    DeletionWatch* outer;
    bool deleted = false;
};

#endif
