/*
 * Gives the caller a new handler to own, ignoring the cell position.
 */
#include "objects/terrain/XYZPointMin.h"

#include "objects/terrain/XYZPointMinHandler.h"

QPN_DataHandler* XYZPointMin::NewHandler(double, double) { return new XYZPointMinHandler(); }
