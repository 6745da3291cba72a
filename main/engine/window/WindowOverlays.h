#ifndef KYRX_ENGINE_WINDOWOVERLAYS_H
#define KYRX_ENGINE_WINDOWOVERLAYS_H

#include <boost/shared_ptr.hpp>

#include <string>

class TextureMap;

/// The pictures a 3-D window draws over its scene: the watermark and the
/// compass rose that tilts with the view's pitch and turns with its heading.
/// Each sits in a square whose side is the window's shorter side divided by
/// its size divisor S, slid by X and Y from the left or bottom edge (0) to
/// the right or top edge (1).
class WindowOverlays {
public:
    /// The 2-D projection that shows the overlay's unit square in place.
    struct Box {
        double left, right, bottom, top;
    };
    static Box placement(float x, float y, float s, int width, int height);

    /// A picture read from the file; empty when it is no picture or fails
    /// to load.
    static boost::shared_ptr<TextureMap> loadPicture(const std::string& path);
    /// Fills the inner and outer ring tables of the compass.
    static void fillRings(float* innerX, float* innerY, float* outerX, float* outerY);

    /// Draws the picture into its square over the current viewport.
    static void drawPicture(TextureMap& picture, float x, float y, float s);
    /// Draws the rose for a view of the pitch and heading (degrees), with
    /// the letters of the compass points when there is a picture of them.
    static void drawCompass(TextureMap& rose, TextureMap* points, float x, float y, float s, double pitch,
                            double heading);
};

#endif
