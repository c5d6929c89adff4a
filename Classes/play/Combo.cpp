#include "play/Combo.h"

#include <algorithm>
#include <string>
#include <vector>

engine::RefPtr<Combo> Combo::create(int count) {
    auto combo = engine::makeRef<Combo>(count);
    return combo->init() ? combo : nullptr;
}

Combo::Combo(int count) : shown(std::clamp(count, 0, kMaxShown)) {}

bool Combo::addPicture(const char* picture, float x) {
    auto sprite = engine::Sprite::create(picture);
    if (!sprite) return false;
    sprite->setPosition(x, 0);
    addChild(sprite);
    return true;
}

bool Combo::init() {
    if (!engine::Sprite::init()) return false;
    auto sign = engine::Sprite::create(kSignPicture);
    if (!sign) return false;
    const float w = sign->getContentSize().width;
    const int h = shown / 100, t = shown % 100 / 10, u = shown % 10;
    // Digits from the highest one shown; the units always sit at (0, 0) or (w, 0).
    std::vector<int> digits;
    if (h >= 1) digits = {h, t, u};
    else if (t >= 1) digits = {t, u};
    else digits = {u};
    const float firstX = (h >= 1 || t >= 1) ? -w : 0;
    sign->setPosition(firstX - w, 0);
    addChild(sign);
    for (size_t i = 0; i < digits.size(); ++i)
        if (!addPicture(digitPicture(digits[i]).c_str(), firstX + static_cast<float>(i) * w)) return false;
    return true;
}
