#ifndef KYRX_ENGINE_INPUTMEDIATOR_H
#define KYRX_ENGINE_INPUTMEDIATOR_H

#include "engine/event/Interactor.h"

#include <string>
#include <vector>

template <class Owner>
class CommandTable;
struct CommandWords;
struct Tcl_Interp;

/// An interactor that offers each event to a chain of interactors, newest
/// first, until one consumes it. The chain always ends in a terminal node:
/// the consume-all interactor (mode 1) or a pass-through one (any other mode).
/// A priority mediator, made on first request, sees every event first.
class InputMediator : public Interactor {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<InputMediator>& mediatorWords();

    /// One node of the chain.
    struct InteractorList {
        Interactor* interactor;
        int tag;
        InteractorList* previous;
        InteractorList* next;
    };

    explicit InputMediator(int mode);
    /// A named mediator, filed under "EventMediator".
    InputMediator(std::string name, int mode);
    ~InputMediator() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    int HandleInput(unsigned code, InputInfo* info) override;

    virtual int PushInteractor(Interactor* interactor, int tag);
    virtual int PopInteractor(Interactor* interactor, int tag);
    virtual int BringInteractorToTop(Interactor* interactor, int tag);
    virtual int RemoveInteractor(Interactor* interactor, int tag);
    virtual DottedAddress* getClientAddress(Interactor* interactor);

    /// First node from the head (terminal included) holding the interactor
    /// with a matching tag (-1 matches any); null for a null interactor.
    InteractorList* findInteractor(Interactor* interactor, int tag);
    /// Unlinks and frees a node, telling its interactor when notify is set;
    /// refuses the terminal node (0).
    int removeListMember(InteractorList* node, bool notify);

    /// Builds a synthetic record and offers it on this mediator. The record
    /// notes what its values hold as the registered event type declares.
    void Trigger(unsigned code, void* value1, void* value2);
    /// The same with what each value holds given by the caller (values
    /// typed by a script's flags).
    void Trigger(unsigned code, void* value1, unsigned value1Type, void* value2, unsigned value2Type);

    InputMediator* getPriorityMediator();

    InteractorList* getHead() const { return head; }
    /// The chain from head to terminal as its listOrder text.
    std::string listOrder();

    /// Stores the value of one trigger flag; sets valueType from the flag's
    /// letter. Answers a Tcl code.
    int packArgument(void*& value, const char* flag, const char* text, Tcl_Interp* interp,
                     unsigned* valueType);

    bool isSystem;

    /// The node "EventMediator", made on first use.
    static DottedAddress* eventMediatorNeighborhood();
    /// The pass-through interactor that ends mode-0 chains.
    static Interactor* passThrough();

protected:
    void init(int mode);

private:
    // A walk down the chain that is under way; nodes removed while it runs
    // are stepped over so that it never touches a freed node.
    struct Walk {
        InteractorList* current;
        bool currentRemoved;
        InteractorList* resume;
    };

    int triggerWord(const CommandWords& words);
    /// Pushes the interactor unless it reaches this mediator again.
    int pushWithoutLoop(Interactor* interactor, int position);

    void unlink(InteractorList* node);
    void linkAtHead(InteractorList* node);
    bool isTerminal(const InteractorList* node) const { return node && !node->next; }

    InteractorList* head;
    InputMediator* priority;
    std::vector<Walk*> walks;
};

/// The mediator of mediators ("interactor"); every other mediator sits in
/// its chain. Null only while it is being destroyed.
extern InputMediator* interactorEventMediator;
/// "internal": window input, idle begin/end and break, scene and object events.
extern InputMediator* globalInputMediator;
/// "user": the high-level events of poses, objects and animators.
extern InputMediator* highLevelEventMediator;

extern DottedAddress* EventMediatorNeighborhood;
extern Addressable* EventMediatorNeighborhoodAnchor;
extern Interactor* passThroughSentinel;

#endif
