#ifndef KYRX_OBJECTS_CHARTS_CHARTDRAWSTATE_H
#define KYRX_OBJECTS_CHARTS_CHARTDRAWSTATE_H

/// Keeps, for the guard's scope, the parts of the point and lighting state
/// that chart features change while they draw: the point size and whether
/// lighting is on. It does what saving the point and lighting attribute
/// groups would do for them, without copying the whole lighting state for
/// each of the thousands of features of a chart.
class ChartDrawState {
public:
    ChartDrawState();
    ~ChartDrawState();
    ChartDrawState(const ChartDrawState&) = delete;
    ChartDrawState& operator=(const ChartDrawState&) = delete;

private:
    float pointSize;
    bool lighting;
};

#endif
