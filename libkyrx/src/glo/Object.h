#ifndef KYRX_GLO_OBJECT_H
#define KYRX_GLO_OBJECT_H

#include <cassert>

namespace kyrx {
namespace glo {

/// The OpenGL name of a wrapped object; 0 while none has been created.
/// Every derived wrapper deletes its OpenGL object and sets the name back
/// to 0 in its own destructor. A wrapper owns its name, so wrappers are
/// not copied; moving hands the name over.
class Object {
public:
    Object() : id(0) {}
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;
    Object(Object&& other) noexcept : id(other.id) { other.id = 0; }
    ~Object() { assert(id == 0); }

    explicit operator bool() const { return id != 0; }
    unsigned GetId() const { return id; }

protected:
    unsigned id;
};

} // namespace glo
} // namespace kyrx

#endif
