#ifndef KYRX_ENGINE_VIEWQUERIES_H
#define KYRX_ENGINE_VIEWQUERIES_H

#include "kyrx/math/Point.h"
#include "utilities/InstalledAnswers.h"

class ViewManager;

/// What poses ask of the view they are drawn in, a ViewManager of the
/// window layer, which installs the answers. Until then there are no views
/// to ask about: the answers are the origin and 0.
class ViewQueries : public InstalledAnswers<ViewQueries> {
public:
    virtual ~ViewQueries() = default;

    /// The point the view draws the scene relative to.
    virtual kyrx::Point<double> referencePoint(ViewManager* view);
    /// The size of a pixel at the point, in metres.
    virtual double pixelSizeAt(ViewManager* view, const kyrx::Point<double>& point);
    virtual float heightExaggeration(ViewManager* view);
};

#endif
