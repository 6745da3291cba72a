#include "engine/texture/TextureScene.h"

namespace {
TextureScene* installedScene = nullptr;
}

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

TextureScene& TextureScene::installed()
{
    static TextureScene none;
    return installedScene ? *installedScene : none;
}

void TextureScene::install(TextureScene* scene)
{
    installedScene = scene;
}
