#ifndef KYRX_ENGINE_TEXTURESCENE_H
#define KYRX_ENGINE_TEXTURESCENE_H

#include "utilities/InstalledAnswers.h"
class Cache;

/// What the textures ask of the scene that shows them and of its windows:
/// the cache that loads and unloads the probed images, the announcements
/// that make the windows redraw, the scene's time span, whether the
/// interface wants informational lines, and the OpenGL context of the main
/// window, of which what a texture can be is asked. The window layer
/// installs the answers. Until then there is no scene: no cache (an image
/// loads when it is asked to), nobody to tell, no time span to widen,
/// informational lines are reported, and there is no window's context.
class TextureScene : public InstalledAnswers<TextureScene> {
public:
    virtual ~TextureScene() = default;

    /// The scene's image cache, or null.
    virtual Cache* imageCache();
    /// Something every window shows has changed: they all redraw.
    virtual void sceneChanged();
    /// The look of an object has changed (an image it shows was loaded).
    virtual void objectChanged();
    /// Widens the scene's time span to take in first to last.
    virtual void takeInTimes(double first, double last);
    /// Whether informational lines are reported.
    virtual bool informational();
    /// Makes the main window's OpenGL context current; false when there is
    /// none.
    virtual bool mainWindowContext();
};

#endif
