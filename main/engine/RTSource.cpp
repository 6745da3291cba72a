/*
 * Defines the RTSource destructor out of line, with the default behaviour.
 */
#include "engine/RTSource.h"

RTSource::~RTSource() = default;
