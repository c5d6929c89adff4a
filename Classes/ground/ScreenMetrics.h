#pragma once
// The window size in design points, fixed at launch (800 x 480 with the design resolution
// set) and zero before it. Every screen lays itself out from these; SCREEN_RATIO is
// SCREEN_WIDTH / 800.

extern float SCREEN_WIDTH;
extern float SCREEN_HEIGHT;
extern float SCREEN_RATIO;

// The design size the game is laid out for.
inline constexpr float kDesignWidth = 800.f;
inline constexpr float kDesignHeight = 480.f;

// Reads the director's window size into the three metrics.
void updateScreenMetrics();
