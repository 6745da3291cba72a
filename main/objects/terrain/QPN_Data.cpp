/*
 * Fills in one sounding record, NaN marking a missing alternate value; NewHandler answers null
 * unless a derived record overrides it.
 */
#include "objects/terrain/QPN_Data.h"

#include "kyrx/math/Numeric.h"

QPN_Data::QPN_Data() : x(0), y(0), z(0), alternate(kyrx::Nan<float>()) {}

QPN_Data::QPN_Data(float x_, float y_, float z_, float alternate_)
    : x(x_), y(y_), z(z_), alternate(alternate_)
{
}

QPN_Data::~QPN_Data() {}

QPN_DataHandler* QPN_Data::NewHandler(double, double) { return nullptr; }
