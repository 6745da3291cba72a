#ifndef KYRX_MATH_NULLDELETER_H
#define KYRX_MATH_NULLDELETER_H

namespace kyrx {

/// Deleter for shared pointers to objects owned elsewhere: it never deletes.
struct NullDeleter {
    void operator()(const void*) const {}
};

} // namespace kyrx

#endif
