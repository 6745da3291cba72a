/*
 * Builds event records, frees their arrays and turns a window into its address item through an
 * installed function. Both constructors go through init, which sets every member.
 */
#include "engine/event/InputInfo.h"

#include "engine/event/Interactor.h"
#include "utilities/EngineContext.h"

int& InputInfo::serialNumberGenerator = engineContext.inputSerialNumber;

namespace {
Addressable* (*windowItemOf)(ToglWindow*) = nullptr;
}

Addressable* InputInfo::windowItem(ToglWindow* window)
{
    return window && windowItemOf ? windowItemOf(window) : nullptr;
}

void InputInfo::installWindowItem(Addressable* (*item)(ToglWindow* window))
{
    windowItemOf = item;
}

InputInfo::InputInfo(ToglWindow* w, int c, int n, int s)
{
    init(w, c, n, s);
}

InputInfo::InputInfo(int c, int n, int s)
{
    init(nullptr, c, n, s);
}

void InputInfo::init(ToglWindow* w, int c, int n, int s)
{
    code = static_cast<unsigned>(c);
    serialNumber = serialNumberGenerator++;
    synthetic = s;
    window = w;
    source = nullptr;
    // A negative count becomes 0, and then both arrays stay null.
    numValues = n > 0 ? n : 0;
    value1.pointer = nullptr;
    value2.pointer = nullptr;
    x.pointer = nullptr;
    y.pointer = nullptr;
    z.pointer = nullptr;
    values = nullptr;
    // The low three bits decide: code 0x8012 gives both values type 2.
    value1Type = value2Type = code & EventCode::ValueTypeMask;
    valueTypes = nullptr;
    if (numValues > 0) {
        values = new polyInfo[numValues];
        valueTypes = new unsigned[numValues];
        for (int i = 0; i < numValues; ++i) {
            values[i].pointer = nullptr;
            valueTypes[i] = EventCode::NoValue;
        }
    }
}

InputInfo::~InputInfo()
{
    // The record owns only its two arrays; texts, objects and records its values point to are left
    // alone.
    delete[] values;
    delete[] valueTypes;
}
