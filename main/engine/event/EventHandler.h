#ifndef KYRX_ENGINE_EVENTHANDLER_H
#define KYRX_ENGINE_EVENTHANDLER_H

#include "engine/event/InputInfo.h"
#include "engine/event/Interactor.h"

#include <string>

/// An interactor that answers events with a Tcl script, a C callback or by
/// swallowing them (a sink). Before a script runs, its %-sequences are
/// replaced by fields of the event record, each as one Tcl list element
/// (as Tk's bind does), so that text from files never becomes code. The
/// script's result decides: 0 passes the event on, 1 consumes it, -1
/// consumes it and leaves the chain; a failing script is reported through
/// bgerror and consumes the event.
class EventHandler : public Interactor {
public:
    enum Kind { None = 0,
                CallbackForCode = 1,
                CallbackForAll = 2,
                ScriptForCode = 3,
                ScriptForAll = 4,
                Sink = 5 };

    explicit EventHandler(std::string name);
    ~EventHandler() override;

    void setCallback(int (*callback)(), unsigned code);
    void setCallback(int (*callback)(unsigned, InputInfo*));
    void setScript(const char* script, unsigned code);
    void setScript(const char* script);
    void setSink(unsigned code);
    void scanForPercent();

    int HandleInput(unsigned code, InputInfo* info) override;
    /// The script with its %-sequences replaced by fields of the record.
    void fillCallback(std::string& out, const std::string& text, InputInfo* info);

    int getKind() const { return kind; }
    unsigned getCode() const { return code; }
    const std::string& getScript() const { return script; }

private:
    int runScript(unsigned code, InputInfo* info);
    /// Appends one value by its value type as one list element.
    void append(std::string& out, const InputInfo::polyInfo& value, unsigned type);
    static void appendElement(std::string& out, const std::string& text);

    int kind;
    int (*plainCallback)();
    int (*recordCallback)(unsigned, InputInfo*);
    std::string script;
    unsigned code;
    bool hasPercent;
    bool charMode;
};

#endif
