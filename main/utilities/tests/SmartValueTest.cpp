/*
 * Checks SmartValue, which holds a number, truth value, pointer or text and reads back as the
 * other kinds, and SmartArray, which keeps a row of values of one kind. Much of it is about who
 * owns a text: set with a second argument of 0 takes over an allocated text, while set with a
 * plain constant text only refers to it. Indexing an array returns an element and also selects it,
 * and the array's own set then writes to that selection, an order the numbers helper depends on.
 */
#include "utilities/SmartValue.h"
#include "utilities/SmartArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes a null text comparable, since a std::string must not be built from a null pointer. It also
// copies the text at once, before another asString call can reuse the shared buffer.
std::string text(const char* s)
{
    return s ? s : "<null>";
}

TEST(SmartValue, ConvertsBetweenKinds)
{
    SmartValue fresh;
    EXPECT_EQ(SmartMemory::Integer, fresh.getType());
    EXPECT_STREQ("0", fresh.asString());

    struct Case {
        SmartValue value;
        std::string asString;
        int asInteger;
        float asFloat;
        bool asBool;
    };
    // Each row's value is set first and then copied into the finished row, so the checks also run
    // on copies. Floats lose their fraction towards zero (-1.5 gives -1), and "42abc" gives its
    // leading 42. "abc" is true although its number is 0.
    std::vector<Case> cases(8);
    cases[0].value.set(42);
    cases[0] = {cases[0].value, "42", 42, 42.0f, true};
    cases[1].value.set(1.5f);
    cases[1] = {cases[1].value, "1.500000", 1, 1.5f, true};
    cases[2].value.set(-1.5f);
    cases[2] = {cases[2].value, "-1.500000", -1, -1.5f, true};
    cases[3].value.set("42abc");
    cases[3] = {cases[3].value, "42abc", 42, 42.0f, true};
    cases[4].value.set("abc");
    cases[4] = {cases[4].value, "abc", 0, 0.0f, true};
    // The float set first shows that a later set replaces the kind as well as the content; the
    // type name is checked after the loop.
    cases[5].value.set(3.5f);
    cases[5].value.set(true);
    cases[5] = {cases[5].value, "1", 1, 1.0f, true};
    cases[6].value.set(false);
    cases[6] = {cases[6].value, "0", 0, 0.0f, false};
    cases[7].value.set(0.0f);
    cases[7] = {cases[7].value, "0.000000", 0, 0.0f, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.asString, text(c.value.asString()));
        EXPECT_EQ(c.asInteger, c.value.asInteger());
        EXPECT_FLOAT_EQ(c.asFloat, c.value.asFloat());
        EXPECT_EQ(c.asBool, c.value.asBool());
        EXPECT_EQ(nullptr, c.value.asPointer());
    }
    EXPECT_STREQ("Bool", cases[5].value.typeName());
    EXPECT_STREQ("Invalid", SmartMemory::typeName(static_cast<SmartMemory::IndexType>(9)));
    EXPECT_STREQ("String", SmartMemory::typeName(static_cast<SmartMemory::IndexType>(0x103)));
}

// A text is a number only as a whole; what asInteger or asFloat would
// read as 0 (or as its leading digits) is not one.
TEST(SmartValue, TextsReadAsNumbersOnlyWhenWhole)
{
    const struct {
        const char* text;
        bool integer;
        bool real;
    } cases[] = {
        {"42", true, true},     {" -7 ", true, true},  {"+3", true, true},     {"2.5", false, true},
        {"1e3", false, true},   {"abc", false, false}, {"2x", false, false},   {"", false, false},
        {"  ", false, false},   {"nan", false, false}, {"inf", false, false},  {"1 2", false, false},
    };
    // The argument true asks for a whole number, false for a real one. Blanks around the number
    // are accepted, blanks inside it are not, and "nan" and "inf" are refused although strtod
    // would read them.
    for (const auto& c : cases) {
        SmartValue value;
        value.set(c.text);
        EXPECT_EQ(c.integer, value.readsAsNumber(true)) << "'" << c.text << "'";
        EXPECT_EQ(c.real, value.readsAsNumber(false)) << "'" << c.text << "'";
    }
    SmartValue none;
    none.set(static_cast<const char*>(nullptr));
    EXPECT_FALSE(none.readsAsNumber(false));
    SmartValue real;
    real.set(0.5f);
    // The rule about whole texts does not touch a value that is already a number: 0.5 passes even
    // when an integer is asked for.
    EXPECT_TRUE(real.readsAsNumber(true));
}

TEST(SmartValue, PointersKeepTheirFullWidth)
{
    // The address needs more than 32 bits; passed through a 32-bit integer it would shrink to
    // 345678ab. The leading "@" marks a text as a pointer, so "12ab" without it gives null.
    const void* high = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x7f12345678abULL));
    SmartValue pointer;
    pointer.set(high);
    EXPECT_STREQ("@7f12345678ab", pointer.asString());
    EXPECT_EQ(high, pointer.asPointer());
    EXPECT_TRUE(pointer.asBool());

    SmartValue back;
    // The value takes over this text and will free it, so it needs an allocated copy of its own.
    back.set(strdup(pointer.asString()), 0);
    EXPECT_EQ(high, back.asPointer()) << "the text converts back to the same pointer";

    SmartValue plain;
    plain.set("12ab");
    EXPECT_EQ(nullptr, plain.asPointer());
}

TEST(SmartValue, OwnedTextsAreCopiedAndFreedOnce)
{
    SmartValue owner;
    owner.set(strdup("owned text"), 0);
    EXPECT_STREQ("owned text", owner.asString());
    EXPECT_EQ(SmartMemory::returnValue, owner.asString()) << "an owned text is copied to the buffer";

    // Both copies are made before owner.set(7) gives up the original text. They must hold texts of
    // their own, or they would read freed memory here and free it again at the end.
    SmartValue copy(owner);
    SmartValue assigned;
    assigned = owner;
    owner.set(7);
    EXPECT_STREQ("owned text", copy.asString());
    EXPECT_STREQ("owned text", assigned.asString());

    const char* borrowed = "borrowed";
    SmartValue view;
    // A borrowed text comes back as the very same pointer, so whoever passed it in has to keep it
    // alive as long as the value uses it.
    view.set(borrowed);
    EXPECT_EQ(borrowed, view.asString());
}

// The array is taken by non-const reference because reading an element also moves its selection.
std::vector<float> floats(SmartArray& a)
{
    std::vector<float> out;
    for (int i = 0; i < a.getSize(); ++i) out.push_back(a[i].asFloat());
    return out;
}

SmartArray numbers(SmartMemory::IndexType kind, std::vector<float> values)
{
    SmartArray a((int)values.size(), kind, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        // This index expression is not idle: it selects the element that the set below writes to.
        a[(int)i];
        if (kind == SmartMemory::Integer)
            a.set((int)values[i]);
        else
            a.set(values[i]);
    }
    return a;
}

TEST(SmartArray, InsertEstimatesFromTheNeighbours)
{
    struct Case {
        SmartMemory::IndexType kind;
        std::vector<float> before;
        int position;
        std::vector<float> after;
    };
    // Between two values comes their mean, cut for integers: 1 and 2 give 1. Past the end the last
    // step goes on, so 10, 20 is followed by 30, and position 4 after 1, 2 fills the gap with 3
    // and 4 before adding 5. An empty array is filled with zeros up to the position.
    const Case cases[] = {
        {SmartMemory::Float, {10, 20}, 1, {10, 15, 20}},
        {SmartMemory::Float, {10, 20}, 2, {10, 20, 30}},
        {SmartMemory::Float, {10, 20}, 0, {0, 10, 20}},
        {SmartMemory::Float, {10}, 0, {0, 10}},
        {SmartMemory::Integer, {1, 2}, 4, {1, 2, 3, 4, 5}},
        {SmartMemory::Integer, {1, 2}, 1, {1, 1, 2}},
        {SmartMemory::Integer, {}, 0, {0}},
        {SmartMemory::Float, {}, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SmartArray a = numbers(c.kind, c.before);
        a.insertPosition(c.position);
        EXPECT_EQ(c.after, floats(a)) << c.position;
    }
}

TEST(SmartArray, SelectsOnlyInsideAndDeletesInPlace)
{
    SmartArray a = numbers(SmartMemory::Float, {1, 2, 3});
    // An index outside the array gives an element that reads as 0 or null, and leaves nothing
    // selected, so the set that follows must change nothing.
    EXPECT_EQ(0.0f, a[3].asFloat());
    EXPECT_EQ(nullptr, a[-1].asString());
    EXPECT_EQ(-1, a.getSelected());
    a.set(9.0f);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), floats(a)) << "nothing selected, nothing written";
    EXPECT_STREQ("2.000000", a[1].asString());

    a.deletePosition(0);
    EXPECT_EQ((std::vector<float>{2, 3}), floats(a));
    // Deleting moves the later elements down but keeps the room for three. A position outside the
    // array is ignored.
    EXPECT_EQ(3, a.getCapacity());
    a.deletePosition(5);
    EXPECT_EQ(2, a.getSize());

    // An array of truth values holds no elements, whatever size is asked for, and inserting does
    // not change that.
    SmartArray flags(4, SmartMemory::Bool, 0);
    EXPECT_EQ(0, flags.getSize());
    flags.insertPosition(0);
    EXPECT_EQ(0, flags.getSize());
}

TEST(SmartArray, OwningStringArraysKeepTheirOwnCopies)
{
    SmartArray names(2, SmartMemory::String, 0);
    EXPECT_EQ(nullptr, names[0].asString());
    char buffer[] = "first";
    // Unlike a lone SmartValue, the array copies a borrowed text, so the change to buffer
    // afterwards must not show.
    names[0].set(static_cast<const char*>(buffer));
    buffer[0] = 'X';
    EXPECT_STREQ("first", names[0].asString()) << "a borrowed text is copied in";

    names[1].set(strdup("second"), 0);
    EXPECT_STREQ("second", names[1].asString());
    // The kind belongs to the array, so a number written to an element is stored as the text "12".
    names[1].set(12);
    EXPECT_STREQ("12", names[1].asString());

    // Selects the first element for the set below. As source and target are the same text, it has
    // to be copied before the old one is released.
    names[0];
    names.set(); // the element's own view written back onto itself
    EXPECT_STREQ("first", names[0].asString());

    // Texts have no estimate between neighbours, so the new element is null. The array grows past
    // its two places and "12" moves to index 2, then back to 1 after the deletion.
    names.insertPosition(1);
    EXPECT_EQ(nullptr, names[1].asString());
    EXPECT_STREQ("12", names[2].asString());
    names.deletePosition(0);
    EXPECT_STREQ("12", names[1].asString());

    // Assignment moves the storage: both read it, the target releases it.
    SmartArray moved;
    moved = names;
    EXPECT_STREQ("12", moved[1].asString());
    EXPECT_STREQ("12", names[1].asString());
    // After the assignment names no longer owns the storage, so clearing it must leave the texts
    // that moved reads untouched.
    names.clear();
    EXPECT_STREQ("12", moved[1].asString());
    EXPECT_EQ(0, names.getSize());
}

} // namespace
