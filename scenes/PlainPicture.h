#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/node/Sprite.h"

// The white sheet behind the splash and under the menus' dim overlay is one plain colour: a block of
// that colour the size of the picture shows the same, and no renderer has to decode it.
inline constexpr const char* kWhiteSheet = "whitebh.jpg";

// A sprite of the picture's size (only its header is read) drawn as a block of `colour`; null
// when the picture is missing.
engine::Sprite* plainPicture(const std::string& image, engine::Color3B colour);
