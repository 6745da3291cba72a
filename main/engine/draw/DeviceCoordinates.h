#ifndef KYRX_ENGINE_DEVICECOORDINATES_H
#define KYRX_ENGINE_DEVICECOORDINATES_H

/// Identity projection and model-view matrices while it lives, for drawing
/// and placing raster positions in normalised device coordinates; the
/// matrices before it come back when it goes. The model-view matrix is the
/// current one after either step.
class DeviceCoordinates {
public:
    DeviceCoordinates() { push(); }
    ~DeviceCoordinates() { pop(); }
    DeviceCoordinates(const DeviceCoordinates&) = delete;
    DeviceCoordinates& operator=(const DeviceCoordinates&) = delete;

    /// The two steps, for a caller whose drawing spans calls: push saves
    /// both matrices and loads the identity, pop gives them back.
    static void push();
    static void pop();
    /// push at the raster position of the point (x, y, z) of the current
    /// matrices: the point becomes that place in device coordinates, in
    /// front of everything (z -1), and the raster position is set there.
    /// False, and nothing pushed, when the point's raster position is not
    /// valid (off the screen).
    static bool pushAtRaster(double& x, double& y, double& z);
};

#endif
