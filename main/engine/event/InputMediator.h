#ifndef KYRX_ENGINE_INPUTMEDIATOR_H
#define KYRX_ENGINE_INPUTMEDIATOR_H

#include "engine/event/Interactor.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

template <class Owner>
class CommandTable;
struct CommandWords;
struct Tcl_Interp;

/// An interactor that offers each event to a chain of interactors, newest
/// first, until one consumes it. The chain always ends in a terminal node:
/// the consume-all interactor (mode 1) or a pass-through one (any other mode).
/// A priority mediator, made on first request, sees every event first.
/// A mediator keeps, for each custom event, whether anything in its chain
/// takes it (Interactor::takesEvent): one that nobody takes goes straight
/// to the terminal node, and a trigger of it builds no record. For one it
/// offers, it keeps the nodes that take it, so that a walk visits only
/// those while interests stay as they were.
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
    /// Whether the priority mediator or a node before the terminal one
    /// takes the custom event (the terminal only answers); always true for
    /// "interactorDestroyed", which every mediator acts on.
    bool takesEvent(unsigned code) override { return takes(code); }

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
    /// Offers the event down the chain (the priority mediator first).
    int offer(unsigned code, InputInfo* info);
    /// Whether anything that this mediator offers the custom event to
    /// takes it; takesEvent keeps the answer until interests change.
    virtual bool chainTakes(unsigned code);
    /// The node that ends the chain.
    InteractorList* getTerminal() const { return terminal; }
    /// takesEvent, its answer kept for this generation of interests.
    bool takes(unsigned code)
    {
        if (!(code & EventCode::Custom))
            return true;
        const unsigned entry = taken.empty() ? 0u : taken[(code & EventCode::CustomIndexMask) >> 4];
        if ((entry & ~1u) == (interestsGeneration() << 1))
            return (entry & 1u) != 0;
        return askChain(code);
    }

    // A walk down the chain that is under way; nodes removed while it runs
    // are stepped over so that it never touches a freed node.
    struct Walk {
        InteractorList* current;
        bool currentRemoved;
        InteractorList* resume;
        Walk* outer;
    };
    /// A walk of the chain by a subclass that the interactors it offers
    /// events to cannot break: a node taken out of the chain (or freed)
    /// while the walk stands is stepped over, as in the mediator's own walk.
    class SteadyWalk {
    public:
        SteadyWalk(InputMediator& mediator, InteractorList* from);
        ~SteadyWalk();
        SteadyWalk(const SteadyWalk&) = delete;
        SteadyWalk& operator=(const SteadyWalk&) = delete;

        /// The node the walk stands on; null past the end.
        InteractorList* at() const { return walk.currentRemoved ? nullptr : walk.current; }
        /// Whether the node stood on left the chain since the walk came to it.
        bool left() const { return walk.currentRemoved; }
        /// Stands on a node of the chain.
        void standOn(InteractorList* node)
        {
            walk.current = node;
            walk.currentRemoved = false;
        }
        /// To the node after the one stood on, or after where it was.
        void moveOn();

    private:
        InputMediator& mediator;
        Walk walk;
    };

    /// Some nodes of the chain in order, found for one custom event and
    /// good for the generation of interests they were found in: a walk
    /// that holds one reads it only while the generation is unchanged (the
    /// chain itself is then unchanged too, as every change of it is a
    /// change of interests).
    struct Route {
        unsigned index;
        unsigned generation;
        std::vector<InteractorList*> nodes;
        /// What the finder chose to note beside the nodes: for a mediator's
        /// own walk, whether its priority mediator takes the event; for the
        /// windows, the last window with a chain.
        bool priorityTakes;
        InteractorList* mark;
    };
    /// The routes of the custom events one kind of walk has asked for, each
    /// at a fixed place for the mediator's life.
    class Routes {
    public:
        /// The route of the custom code: the one kept when it is of this
        /// generation, else the one that find(route) fills in from scratch
        /// (nodes empty, priorityTakes false, mark null), kept unless find
        /// throws.
        template <class Find>
        Route& of(unsigned code, Find find)
        {
            if (Route* kept = current(code))
                return *kept;
            const unsigned index = (code & EventCode::CustomIndexMask) >> 4, generation = interestsGeneration();
            if (index >= held.size())
                held.resize(index + 1);
            std::unique_ptr<Route>& route = held[index];
            if (!route)
                route = std::make_unique<Route>(Route{index, 0, {}, false, nullptr});
            route->generation = 0;
            route->nodes.clear();
            route->priorityTakes = false;
            route->mark = nullptr;
            find(*route);
            route->generation = generation;
            return *route;
        }

        /// The route kept for the custom code when it is of this
        /// generation, else null.
        Route* current(unsigned code) const
        {
            const unsigned index = (code & EventCode::CustomIndexMask) >> 4;
            Route* route = index < held.size() ? held[index].get() : nullptr;
            return route && route->generation == interestsGeneration() ? route : nullptr;
        }

    private:
        /// By custom index, up to the highest asked for.
        std::vector<std::unique_ptr<Route>> held;
    };

private:

    /// Asks the chain whether it takes the custom event, and keeps the answer.
    bool askChain(unsigned code);
    /// The route of the custom event for this mediator's own walk.
    Route* ownRoute(unsigned code)
    {
        Route* kept = routes.current(code);
        return kept ? kept : &findOwnRoute(code);
    }
    Route& findOwnRoute(unsigned code);
    /// Builds the record and offers it on this mediator.
    void fire(unsigned code, void* value1, unsigned value1Type, void* value2, unsigned value2Type);
    int triggerWord(const CommandWords& words);
    /// Pushes the interactor unless it reaches this mediator again.
    int pushWithoutLoop(Interactor* interactor, int position);

    void unlink(InteractorList* node);
    void linkAtHead(InteractorList* node);
    bool isTerminal(const InteractorList* node) const { return node && !node->next; }

    InteractorList* head;
    InteractorList* terminal;
    InputMediator* priority;
    /// The innermost walk under way, linked to the ones it runs inside.
    Walk* walks;
    /// Per custom event index: (interests generation << 1) | taken; an
    /// entry of another generation is not known. Made on first use.
    std::vector<unsigned> taken;
    /// For the custom events offered: the nodes, the terminal included,
    /// whose interactors take them.
    Routes routes;
    /// The nodes before the terminal one of each interactor in the chain,
    /// in the order pushed.
    std::unordered_map<const Addressable*, std::vector<InteractorList*>> members;
    bool asking;
};

/// The mediator of mediators ("interactor"); every other mediator sits in
/// its chain. Null only while it is being destroyed.
extern InputMediator*& interactorEventMediator;
/// "internal": window input, idle begin/end and break, scene and object events.
extern InputMediator*& globalInputMediator;
/// "user": the high-level events of poses, objects and animators.
extern InputMediator*& highLevelEventMediator;

extern DottedAddress*& EventMediatorNeighborhood;
extern Addressable*& EventMediatorNeighborhoodAnchor;
extern Interactor*& passThroughSentinel;

#endif
