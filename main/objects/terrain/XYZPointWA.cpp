/*
 * Carries a footprint with the sounding and hands the cell centre to the handler, which measures
 * distances from it.
 */
#include "objects/terrain/XYZPointWA.h"

#include "objects/terrain/XYZPointWAHandler.h"

// With footprint 0 the sounding counts for no cell.
XYZPointWA::XYZPointWA() : footprint(0) {}

XYZPointWA::XYZPointWA(float x_, float y_, float z_, float alternate_, float footprint_)
    : QPN_Data(x_, y_, z_, alternate_), footprint(footprint_)
{
}

QPN_DataHandler* XYZPointWA::NewHandler(double x_, double y_) { return new XYZPointWAHandler(x_, y_); }
