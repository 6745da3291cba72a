/*
 * With nothing installed, announcements vanish, cache and window context are absent, and
 * informational lines stay on.
 */
#include "engine/texture/TextureScene.h"

Cache* TextureScene::imageCache()
{
    return nullptr;
}

void TextureScene::sceneChanged() {}

void TextureScene::objectChanged() {}

void TextureScene::takeInTimes(double, double) {}

bool TextureScene::informational()
{
    return true;
}

bool TextureScene::mainWindowContext()
{
    return false;
}
