#ifndef KYRX_UTILITIES_AIS_PACKET_H
#define KYRX_UTILITIES_AIS_PACKET_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One decoded AIS message: its values in message order. A value is a
/// binary field (right-aligned), a text, or the sub-fields of a binary
/// message (a packet of their own). The texts and sub-fields belong to the
/// packet; decoding into a packet again reuses its storage.
class AIS_Packet {
public:
    enum Kind : unsigned char { Binary,
                                Text,
                                Fields };

    /// The most values of a message and of a binary message's sub-fields.
    static constexpr int maxFields = 42;
    static constexpr int maxSubFields = 68;

    explicit AIS_Packet(int capacity = maxFields) : numFields(0), capacity(capacity) {}

    /// Forgets the values (the storage stays).
    void clear()
    {
        numFields = 0;
        texts.clear();
        subsUsed = 0;
    }

    int size() const { return numFields; }
    Kind kind(int i) const { return values[i].kind; }
    /// Value i as a number (0 for a text or sub-fields, or past the end).
    std::uint32_t number(int i) const
    {
        return i >= 0 && i < numFields && values[i].kind == Binary ? values[i].value : 0;
    }
    /// Value i as a text ("" when it is none).
    const char* text(int i) const
    {
        return i >= 0 && i < numFields && values[i].kind == Text ? texts.data() + values[i].value : "";
    }
    /// The sub-fields of value i (null when it is none).
    const AIS_Packet* fields(int i) const
    {
        return i >= 0 && i < numFields && values[i].kind == Fields ? subs[values[i].value].get() : nullptr;
    }

    /// Appends a value; false when the packet is full.
    bool addNumber(std::uint32_t v)
    {
        if (numFields >= capacity) return false;
        values[numFields++] = Value{Binary, v};
        return true;
    }
    bool addText(const char* begin, std::size_t length)
    {
        if (numFields >= capacity) return false;
        values[numFields++] = Value{Text, static_cast<std::uint32_t>(texts.size())};
        texts.append(begin, length);
        texts.push_back('\0');
        return true;
    }
    /// Appends an empty packet of sub-fields; null when full.
    AIS_Packet* addFields()
    {
        if (numFields >= capacity) return nullptr;
        if (subsUsed == subs.size()) subs.emplace_back(new AIS_Packet(maxSubFields));
        AIS_Packet* sub = subs[subsUsed].get();
        sub->clear();
        values[numFields++] = Value{Fields, static_cast<std::uint32_t>(subsUsed++)};
        return sub;
    }
    /// Drops the values from n on.
    void truncate(int n)
    {
        if (n >= 0 && n < numFields) numFields = n;
    }
    /// Sets value i to the number (the receiver marks a report as used).
    void setNumber(int i, std::uint32_t v)
    {
        if (i >= 0 && i < numFields) values[i] = Value{Binary, v};
    }

private:
    struct Value {
        Kind kind;
        std::uint32_t value;
    };
    int numFields;
    int capacity;
    Value values[maxSubFields];
    std::string texts;
    std::vector<std::unique_ptr<AIS_Packet>> subs;
    std::size_t subsUsed = 0;
};

#endif
