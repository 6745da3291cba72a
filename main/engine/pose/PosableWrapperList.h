#ifndef KYRX_ENGINE_POSABLEWRAPPERLIST_H
#define KYRX_ENGINE_POSABLEWRAPPERLIST_H

class PosableStateWrapper;

/// One node of the list of wrappers that index the same data item. The
/// head node is made and owned by the data's support; the list makes and
/// frees the further nodes. Every listed wrapper has the head as its list.
class PosableWrapperList {
public:
    PosableWrapperList() = default;
    ~PosableWrapperList();
    PosableWrapperList(const PosableWrapperList&) = delete;
    PosableWrapperList& operator=(const PosableWrapperList&) = delete;

    /// Puts the wrapper first (the one added last comes first).
    void addWrapper(PosableStateWrapper* wrapper);
    /// Every listed wrapper re-reads its pose (update(mask)).
    void notify(long mask);
    /// Called on the head with previous null; true when the list is empty
    /// afterwards.
    bool removeWrapper(PosableStateWrapper* wrapper, PosableWrapperList* previous);
    PosableWrapperList* findWrapper(PosableStateWrapper* wrapper);
    /// Takes every wrapper off the list (for a support that goes away).
    void releaseAll();

    PosableStateWrapper* wrapper = nullptr;
    PosableWrapperList* next = nullptr;
};

#endif
