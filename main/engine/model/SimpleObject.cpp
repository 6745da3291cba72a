/*
 * Gives pieces a virtual destructor, so they can be deleted through base pointers.
 */
#include "engine/model/SimpleObject.h"

SimpleObject::~SimpleObject() = default;
