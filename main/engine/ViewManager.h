#ifndef KYRX_ENGINE_VIEWMANAGER_H
#define KYRX_ENGINE_VIEWMANAGER_H

#include "math/Point.h"

/// The view of a window, as far as poses need it to draw: the reference
/// point that object poses subtract from their position, the size of a
/// pixel at a world point, and the view's height exaggeration.
class ViewManager {
public:
    ViewManager();
    virtual ~ViewManager();

    kyrx::Point<double> getReferencePoint() const { return referencePoint; }
    /// World size of one pixel at a world point.
    double getPixelSizeAt(const kyrx::Point<double>& world) const;
    float getHeightExaggeration() const { return heightExaggeration; }

    void setReferencePoint(const kyrx::Point<double>& point) { referencePoint = point; }
    void setPixelSize(double size) { pixelSize = size; }
    void setHeightExaggeration(float factor) { heightExaggeration = factor; }

private:
    kyrx::Point<double> referencePoint;
    double pixelSize;
    float heightExaggeration;
};

#endif
