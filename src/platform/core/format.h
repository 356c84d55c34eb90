#pragma once
// The wording of values and places in log lines and error messages, so every
// subsystem reports them alike.

#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace engine {

// "0.5": short, and enough digits to tell values apart in a log line.
std::string toText(float v);
// "[1, 2]", as a 2D point is written in a scene file.
std::string toText(Vec2 v);
// "(1, 2, 3)".
std::string toText(Vec3 v);

// "RigidBody2D on "Crate"": which component a message is about.
std::string componentPlace(std::string_view type, std::string_view objectName);

}  // namespace engine
