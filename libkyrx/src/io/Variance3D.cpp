/*
 * Reads three floats at bytes 0, 4 and 8 of a record whose only condition is length.
 */
#include "kyrx/io/Variance3D.h"

namespace kyrx {
namespace binary {

bool Variance3D::IsValid() const { return GetSize() >= recordSize; }

float Variance3D::GetX() const { return Float(0); }

float Variance3D::GetY() const { return Float(4); }

float Variance3D::GetZ() const { return Float(8); }

} // namespace binary
} // namespace kyrx
