#ifndef KYRX_ENGINE_INPUTINFO_H
#define KYRX_ENGINE_INPUTINFO_H

class Addressable;
class InputMediator;
class ToglWindow;

/// The record that travels with every event: its code, a serial number,
/// where it came from and up to two typed values plus a window position.
/// The low three bits of the code say how value1 and value2 are read.
class InputInfo {
public:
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

    /// Serial number of the next record built.
    static int serialNumberGenerator;

private:
    void init(ToglWindow* window, int code, int numValues, int synthetic);
};

#endif
