/*
 * Takes a copy of the director's window size, so a later size change shows only after another
 * call.
 */
#include "ground/ScreenMetrics.h"

#include "engine/director/Director.h"

float SCREEN_WIDTH = 0.f;
float SCREEN_HEIGHT = 0.f;
float SCREEN_RATIO = 0.f;

void updateScreenMetrics() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    SCREEN_WIDTH = size.width;
    SCREEN_HEIGHT = size.height;
    SCREEN_RATIO = SCREEN_WIDTH / kDesignWidth;
}
