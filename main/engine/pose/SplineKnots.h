#ifndef KYRX_ENGINE_SPLINEKNOTS_H
#define KYRX_ENGINE_SPLINEKNOTS_H

#include <vector>

/// The data of a one-dimensional spline over a caller's float array (not
/// owned): the differences of neighbouring values and the second
/// derivatives, recomputed when asked for after a change (dirty).
class SplineKnots {
public:
    /// Takes new data (null values: none to interpolate).
    void setControlPoints(const float* values, int n);
    /// Value i changed in place.
    void pointUpdated(int i);

    int getCount() const { return count; }
    const float* getValues() const { return values; }
    const std::vector<float>& getSecondDerivatives() const { return second; }

protected:
    SplineKnots() = default;
    /// Whether there are values to interpolate.
    bool ready() const { return values && count > 0; }

    const float* values = nullptr;
    std::vector<float> differences;
    std::vector<float> second;
    int count = -1;
    bool dirty = false;
};

#endif
