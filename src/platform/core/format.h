#pragma once
// The wording of values and places in log lines and error messages, so every
// subsystem reports them alike.

#include <cstddef>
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

// The bytes a text shown to the player may hold (a table cell, a scene's text field, what the
// renderer hands the font library): a few KB is pages of words, and past some megabytes the
// font library overflows its stack.
inline constexpr size_t kMaxTextBytes = 4096;

// The longest start of text of at most maxBytes bytes that ends between UTF-8 letters.
std::string_view utf8Prefix(std::string_view text, size_t maxBytes);

// text in double quotes for a message, a control character as \xNN and a quote or a backslash
// after a backslash, so a log line stays one line and says exactly what was given; a text
// longer than 200 bytes is cut there and ends in "…".
std::string quoted(std::string_view text);

// "RigidBody2D on "Crate"": which component a message is about.
std::string componentPlace(std::string_view type, std::string_view objectName);

}  // namespace engine
