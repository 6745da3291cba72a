#ifndef KYRX_ENGINE_WINDOW_WINDOWLASTING_H
#define KYRX_ENGINE_WINDOW_WINDOWLASTING_H

#include <boost/shared_ptr.hpp>

class TextureMap;

/// What the windows make once and keep until the process ends, in types of
/// their own: the pictures every window overlays. The engine context holds
/// it (engineContext.lasting), so a reset keeps it.
struct WindowLasting {
    /// The one for the process, made when first asked for (so that it is
    /// there whichever start-up code asks first) and never destroyed.
    static WindowLasting& one();

    boost::shared_ptr<TextureMap> watermark;     ///< Window3D::watermark
    boost::shared_ptr<TextureMap> compass;       ///< Window3D::compass
    boost::shared_ptr<TextureMap> compassPoints; ///< Window3D::compassPoints
    // The rose's rings, filled when the rose is loaded.
    float innerCompassX[16] = {};
    float innerCompassY[16] = {};
    float outerCompassX[16] = {};
    float outerCompassY[16] = {};
};

#endif
