/*
 * Defines the virtual destructor out of line; it releases nothing.
 */
#include "engine/pose/RTSource.h"

RTSource::~RTSource() = default;
