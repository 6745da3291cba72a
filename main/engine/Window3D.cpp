#include "engine/Window3D.h"

#include <utility>

Window3D::Window3D(std::string name)
    : ToglWindow(std::move(name)), transparencyLevel(0), viewInfo(nullptr)
{
}

Window3D::~Window3D() = default;
