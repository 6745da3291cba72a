/*
 * Gives the caller a new handler to own, ignoring the cell position.
 */
#include "objects/terrain/XYZPoint.h"

#include "objects/terrain/XYZPointHandler.h"

QPN_DataHandler* XYZPoint::NewHandler(double, double) { return new XYZPointHandler(); }
