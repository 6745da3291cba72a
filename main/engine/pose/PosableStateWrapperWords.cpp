// The Tcl words of a pose wrapper: its index, the data item it stands on,
// notification delays, attachment to a support, and its class. Replayed
// sessions reach the wrapper through these words too.
#include "engine/pose/PosableStateWrapper.h"

#include "engine/pose/PosableStateUser.h"
#include "engine/pose/PosableWrapperSupport.h"
#include "utilities/AddressLookup.h"
#include "utilities/CLocale.h"
#include "utilities/ClassName.h"
#include "utilities/CommandTable.h"

#include <tcl.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

const char* const indexUsage =
    "Incorrect usage.  Should be one of:\n"
    "index [<dimension>] set <value> [as <type>]\n"
    "index [<dimension>] get [type]\n"
    "index dimensions [<numDimensions>]\n";

// A dimension is a word that begins with a decimal digit.
bool isDimension(const char* word)
{
    // The cast matters because isdigit is undefined for negative char values. A word such as "-1"
    // or an empty word is not a dimension, so callers treat it as a keyword or an error.
    return std::isdigit(static_cast<unsigned char>(word[0])) != 0;
}

int dimensionOf(const char* word)
{
    // Parsing stops at the first character that is not part of the number, so "2x" gives 2, and a
    // word without digits gives 0.
    return static_cast<int>(std::strtol(word, nullptr, 10));
}

int appendError(const CommandWords& w, const std::string& text)
{
    // Returning TCL_ERROR from here lets a handler report and leave in one statement. The cast
    // null ends Tcl's variable argument list.
    Tcl_AppendResult(w.interp, text.c_str(), (char*)nullptr);
    return TCL_ERROR;
}

int indexWord(PosableStateWrapper& wrapper, const CommandWords& w)
{
    // count() leaves out the command word itself, so w[1] exists only when it is at least 1. For
    // "index 1 set 5 as Integer" it is 5, with d=1 and at=2; the value is then w[3], "as" is w[4]
    // and the type is w[5].
    if (w.count() < 1) return appendError(w, indexUsage);
    int at = 1; // the keyword's position
    int d = 0;
    if (isDimension(w[1])) {
        d = dimensionOf(w[1]);
        at = 2;
    }
    if (d >= wrapper.getNumDimensions())
        return appendError(w, "Invalid index.  Use \"index dimensions\" to get or set the current limit.");
    if (w.count() < at) return appendError(w, indexUsage);
    const std::string keyword = w[at];
    if (keyword == "set") {
        if (w.count() < at + 1) return appendError(w, indexUsage);
        const char* value = w[at + 1];
        // Without "as" the dimension keeps its present type. One that is still empty has none of
        // the three accepted types, so its first set must name one.
        std::string type = SmartMemory::typeName(wrapper.getIndexType(d));
        if (w.count() > at + 1) {
            if (std::string(w[at + 2]) != "as" || w.count() < at + 3) return appendError(w, indexUsage);
            type = w[at + 3];
        }
        // The type word picks the setIndex overload through the static type of the argument, so
        // the casts below decide what kind of value is stored.
        if (type == "String")
            wrapper.setIndex(value, d);
        else if (type == "Integer")
            wrapper.setIndex(static_cast<int>(std::strtol(value, nullptr, 10)), d);
        else if (type == "Float")
            wrapper.setIndex(static_cast<float>(parseDouble(value)), d);
        else
            return appendError(w, "Unsupported index type.  Should be one of:\nString\nFloat\nInteger\n");
        Tcl_ResetResult(w.interp);
        return TCL_OK;
    }
    if (keyword == "get") {
        if (w.count() > at && std::string(w[at + 1]) == "type")
            return w.answer(SmartMemory::typeName(wrapper.getIndexType(d)));
        const char* text = wrapper.getStringIndex(d);
        return w.answer(text ? text : "");
    }
    // Tested on the first word and not on keyword, so a dimension number in front of "dimensions"
    // ends in the usage message.
    if (std::string(w[1]) == "dimensions") {
        if (w.count() < 2) return w.answer(formatC("%d", wrapper.getNumDimensions()));
        const int count = dimensionOf(w[2]);
        // setNumDimensions ignores such a count silently, so the error has to be raised here.
        if (count < 1) return appendError(w, "Number of dimensions must be at least 1.\n");
        wrapper.setNumDimensions(count);
        Tcl_ResetResult(w.interp);
        return TCL_OK;
    }
    return appendError(w, indexUsage);
}

// Empty result when the support did it; otherwise TCL_ERROR with a message
// that says whether the wrapper has no support or the support refused.
int supportAnswer(PosableStateWrapper& wrapper, const CommandWords& w, int code)
{
    // Cleared first so that the message does not follow text left in the result by the call into
    // the support.
    Tcl_ResetResult(w.interp);
    if (code == 0) return TCL_OK;
    const std::string word = w[0];
    return appendError(w, word + (wrapper.isAttached() ? ": the wrapper's data refused it" : ": the wrapper is attached to no data"));
}

int insertWord(PosableStateWrapper& wrapper, const CommandWords& w)
{
    // Inserting before the item is the default, in dimension 0. "insert after 2" gives before=0,
    // moves at to 2 and reads dimension 2 from there.
    unsigned char before = 1;
    int at = 1;
    if (w.count() >= 1 && std::string(w[1]) == "after") {
        before = 0;
        at = 2;
    }
    int d = 0;
    if (w.count() >= at) {
        if (!isDimension(w[at])) return appendError(w, "usage: insert [after] [<dimension>]\n");
        d = dimensionOf(w[at]);
    }
    return supportAnswer(wrapper, w, wrapper.insertValue(before, d));
}

int deleteWord(PosableStateWrapper& wrapper, const CommandWords& w)
{
    // Dimension 0 is assumed when none is named; a word that does not begin with a digit is an
    // error, not a default.
    int d = 0;
    if (w.count() >= 1) {
        if (!isDimension(w[1])) return appendError(w, "usage: delete [<dimension>]\n");
        d = dimensionOf(w[1]);
    }
    return supportAnswer(wrapper, w, wrapper.deleteValue(d));
}

// attachTo and detachFrom: the support is the user of the named pose.
int attachWord(PosableStateWrapper& wrapper, const CommandWords& w)
{
    // One handler serves both words, and w[0] tells which was given.
    const std::string word = w[0];
    if (w.count() < 1) return appendError(w, "usage: " + word + " <posable>");
    Addressable* found = nullptr;
    PosableStateBase* pose = nullptr;
    AddressLookup::InterpScope scope(w.interp);
    const int code = PosableStateBase::findPosable(w[1], found, pose, 1, PosableStateBase::posableNeighborhood());
    if (code != TCL_OK) return code;
    // The cast gives null when the pose has no user or its user is not a support, and both cases
    // end in the same message.
    PosableWrapperSupport* support = dynamic_cast<PosableWrapperSupport*>(pose->getUser());
    if (!support) return appendError(w, std::string(w[1]) + " does not support wrapper attachment/detachment.");
    if (word == "attachTo")
        wrapper.attachTo(support);
    else
        wrapper.detach();
    Tcl_ResetResult(w.interp);
    return TCL_OK;
}

const CommandTable<PosableStateWrapper>& wrapperWords()
{
    // Built on the first call, so it is ready even when enrolment below asks for it during static
    // initialization. The ownCount rows are those whose handlers answer a missing first word with
    // their own usage text.
    static const CommandTable<PosableStateWrapper> table{
        {"index", 1, -1, "index [<dimension>] {set <value> [as <type>] | get [type]} | index dimensions [<numDimensions>]", indexWord, ownCount},
        {"insert", 0, -1, "insert [after] [<dimension>]", insertWord},
        {"delete", 0, -1, "delete [<dimension>]", deleteWord},
        {"freeze", 0, -1, "freeze",
         [](PosableStateWrapper& wrapper, const CommandWords& w) {
             // Freezes add up, so each one needs its own thaw before index changes reach the pose
             // again.
             wrapper.delayIndexNotification();
             Tcl_ResetResult(w.interp);
             return TCL_OK;
         }},
        {"thaw", 0, -1, "thaw [<notify>]",
         [](PosableStateWrapper& wrapper, const CommandWords& w) {
             // A plain "thaw" notifies, while "thaw 0" lifts one delay silently. Only the low byte
             // is passed on, so 256 counts as 0.
             const int notify = w.count() >= 1 ? static_cast<int>(std::strtol(w[1], nullptr, 10)) : 1;
             wrapper.resumeIndexNotification(static_cast<unsigned char>(notify & 0xff));
             Tcl_ResetResult(w.interp);
             return TCL_OK;
         }},
        {"attachTo", 1, -1, "usage: attachTo <posable>", attachWord, ownCount},
        {"detachFrom", 1, -1, "usage: detachFrom <posable>", attachWord, ownCount},
        {"objectType", 0, -1, "objectType",
         [](PosableStateWrapper& wrapper, const CommandWords& w) {
             // The class of the pose's user is answered when there is one, since that is the
             // object the pose stands for; otherwise the wrapper's own class.
             PosableStateUser* user = wrapper.getUser();
             return w.answer(user ? classNameOf(*user) : classNameOf(wrapper));
         }},
    };
    return table;
}

// The constant exists only so that its initializer enrols the table when the program starts;
// nothing in this file reads it.
[[maybe_unused]] const bool wrapperWordsListed = enrolWords("PosableStateWrapper", &wrapperWords);

} // namespace

int PosableStateWrapper::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The wrapper's table is tried first, so its words win over base class words of the same name.
    // Words it does not handle go on to the base class, and code holds the result of those it
    // does.
    if (wrapperWords().run(*this, argc, argv, 0, interp, code)) return code;
    return PosableStateBase::perform(argc, argv, interp);
}

int PosableStateWrapper::list(Tcl_Interp* interp)
{
    // These names are written out separately from the table, so a word added there must be added
    // here too or it will not be listed.
    Tcl_AppendResult(interp, "attachTo detachFrom index insert delete freeze thaw objectType ", (char*)nullptr);
    return PosableStateBase::list(interp);
}
