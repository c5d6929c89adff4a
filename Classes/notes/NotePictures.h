#pragma once
// Picture and text tables of the notes.

#include <array>

// Indexed by bubble kind: 0 normal, 1 double-score look.
inline constexpr std::array<const char*, 2> NOTE_BUBBLE_PICTURES = {"bubble.png", "bubble_d.png"};
// Indexed by colour group.
inline constexpr std::array<const char*, 3> NOTE_BALL_PICTURES = {"ball1.png", "ball2.png", "ball3.png"};
// Indexed by a slider's line index.
inline constexpr std::array<const char*, 3> NOTE_LINE_PICTURES = {"connect_line1.png", "connect_line2.png",
                                                                  "connect_line3.png"};
// The digits of a note's number, the key note's closing circle, the miss and order-error
// looks, and the hit effect: its spark picture and its ring's particle definition.
inline constexpr const char* NOTE_NUMBER_PICTURE = "number.png";
inline constexpr const char* NOTE_CIRCLE_PICTURE = "circle.png";
inline constexpr const char* NOTE_MISS_PICTURE = "miss_.png";
inline constexpr const char* NOTE_ERROR_PICTURE = "error.png";
inline constexpr const char* NOTE_SPARK_PICTURE = "32.png";
inline constexpr const char* NOTE_RING_EFFECT = "ExplodingRing.plist";
// Indexed by note number (1 to 5).
inline constexpr std::array<const char*, 6> NOTE_NUMBER_TEXTS = {"x", "1", "2", "3", "4", "5"};
// Indexed by digit value.
inline constexpr std::array<const char*, 10> DIGIT_TEXTS = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Scale at which the bubble, ball and line pictures are drawn; the hit rectangle uses it too.
inline constexpr float kNotePictureScale = 0.83f;
