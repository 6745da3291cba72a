#ifndef KYRX_ENGINE_EVENTHANDLER_H
#define KYRX_ENGINE_EVENTHANDLER_H

#include "engine/event/InputInfo.h"
#include "engine/event/Interactor.h"

#include <string>

/// An interactor that answers events with a Tcl script, a C callback or by
/// swallowing them (a sink). Before a script runs, its %-sequences are
/// replaced by fields of the event record. Every substituted value is
/// written with backslashes before the characters Tcl gives meaning to, so
/// that it reads as the same literal text wherever it stands: a whole word,
/// part of a word, or inside double quotes; text from files never becomes
/// code. An empty value is the empty word {} where it stands as a whole
/// word and nothing inside a word or quotes. A value is only formatted as
/// an address or a text when the record holds one there; otherwise the
/// sequence gives an empty value. The script's result decides: 0 passes
/// the event on, 1 consumes it, -1 consumes it and leaves the chain; a
/// failing script is reported through bgerror and consumes the event.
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
    bool takesEvent(unsigned code) override;
    /// The script with its %-sequences replaced by fields of the record.
    void fillCallback(std::string& out, const std::string& text, InputInfo* info);

    int getKind() const { return kind; }
    unsigned getCode() const { return code; }
    const std::string& getScript() const { return script; }

private:
    int runScript(unsigned code, InputInfo* info);
    /// The text of a value that holds `held` (a kind of
    /// InputInfo::value1Type) formatted as `type`: empty when an address or
    /// a text is asked of a value that is not one, a number of a value in
    /// memory (a text, an object, a pointer, a record), or a pointer of a
    /// text or an object.
    std::string valueText(const InputInfo::polyInfo& value, unsigned held, unsigned type) const;

    int kind;
    int (*plainCallback)();
    int (*recordCallback)(unsigned, InputInfo*);
    std::string script;
    unsigned code;
    bool hasPercent;
    bool charMode;
};

#endif
