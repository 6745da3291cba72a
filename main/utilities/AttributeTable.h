#ifndef KYRX_UTILITIES_ATTRIBUTETABLE_H
#define KYRX_UTILITIES_ATTRIBUTETABLE_H

#include <initializer_list>
#include <string>
#include <vector>

/// The attributes of a scene element that an owner reads, each with its
/// reader, in the order in which they are listed. The value is what every
/// reader is given (the attribute, its text, the scene's folder ...), as
/// the owner defines it. Lookups compare names exactly.
template <class Owner, class Value>
class AttributeTable {
public:
    struct Entry {
        const char* name;
        void (*read)(Owner& owner, const Value& value);
    };

    AttributeTable(std::initializer_list<Entry> list) : entries(list) {}

    const Entry* find(const std::string& name) const
    {
        for (const Entry& e : entries)
            if (name == e.name) return &e;
        return nullptr;
    }

    /// Reads the attribute of that name; false when the table has none.
    bool read(Owner& owner, const std::string& name, const Value& value) const
    {
        const Entry* e = find(name);
        if (!e) return false;
        e->read(owner, value);
        return true;
    }

    const std::vector<Entry>& all() const { return entries; }

private:
    std::vector<Entry> entries;
};

#endif
