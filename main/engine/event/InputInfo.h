#ifndef KYRX_ENGINE_INPUTINFO_H
#define KYRX_ENGINE_INPUTINFO_H

class Addressable;
class InputMediator;
class ToglWindow;

/// The record that travels with every event: its code, a serial number,
/// where it came from and up to two typed values plus a window position.
/// The low three bits of the code say how value1 and value2 are read by
/// default; what each value really holds is recorded beside it, so that a
/// number is never read as an address or a text.
class InputInfo {
public:
    /// The kind of a value that is the record of an earlier event (the
    /// click events carry their mouse release); beside the value types of
    /// the codes (EventCode::IntValue ... PointerValue).
    static constexpr unsigned RecordValue = 8;

    /// One 8-byte value slot, read according to the event's value type.
    union polyInfo {
        int intValue;
        long longValue;
        double doubleValue;
        Addressable* address;
        char* string;
        void* pointer;
    };

    InputInfo(ToglWindow* window, int code, int numValues, int synthetic);
    InputInfo(int code, int numValues, int synthetic);
    ~InputInfo();

    InputInfo(const InputInfo&) = delete;
    InputInfo& operator=(const InputInfo&) = delete;

    unsigned code;
    int serialNumber;
    int synthetic;
    ToglWindow* window;
    InputMediator* source;
    int numValues;
    polyInfo value1;
    polyInfo value2;
    polyInfo x;
    polyInfo y;
    polyInfo z;
    polyInfo* values;
    /// What value1, value2 and each of the extra values hold: a value type
    /// of the codes, RecordValue, or EventCode::NoValue. The two values
    /// start as the code's value type, the extra values as NoValue. The
    /// position (x, y, z) always holds numbers.
    unsigned value1Type;
    unsigned value2Type;
    unsigned* valueTypes;

    /// Serial number of the next record built.
    static int& serialNumberGenerator;

    /// A record's window as an item of the address tree: what the installed
    /// conversion answers (the window layer installs it); null before.
    static Addressable* windowItem(ToglWindow* window);
    static void installWindowItem(Addressable* (*item)(ToglWindow* window));

private:
    void init(ToglWindow* window, int code, int numValues, int synthetic);
};

#endif
