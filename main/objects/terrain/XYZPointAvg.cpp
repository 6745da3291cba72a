/*
 * Gives the caller a new averaging handler to own, ignoring the position.
 */
#include "objects/terrain/XYZPointAvg.h"

#include "objects/terrain/XYZPointAvgHandler.h"

QPN_DataHandler* XYZPointAvg::NewHandler(double, double) { return new XYZPointAvgHandler(); }
