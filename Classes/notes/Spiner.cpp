#include "notes/Spiner.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "notes/NotePictures.h"

namespace {

constexpr const char* kCountDownKey = "Spiner::countDownTimer";
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kWheelScale = 0.7f;
constexpr float kSpinScale = 0.5f;
constexpr float kPowerRaise = 70.f;
constexpr int kLabelZOrder = 20;
constexpr engine::Vec2 kLabelPosition{-30.f, 155.f};
constexpr engine::Vec2 kStartPosition{400.f, 50.f};

}  // namespace

engine::RefPtr<Spiner> Spiner::create(int seconds) {
    auto spinner = engine::makeRef<Spiner>(seconds);
    return spinner->init() ? spinner : nullptr;
}

bool Spiner::init() {
    using namespace engine;
    if (!Sprite::init()) return false;
    wheel_ = Sprite::create(kPictures[0]);
    power_ = Sprite::create(kPictures[1]);
    spin_ = Sprite::create(kPictures[2]);
    label_ = LabelAtlas::create("0123456789", kPictures[3], 88, 85, '0');
    if (!wheel_ || !power_ || !spin_ || !label_) return false;

    wheel_->setScale(kWheelScale);
    powerSize_ = power_->getContentSize();
    power_->setScale(kWheelScale);
    power_->setAnchorPoint({0.5f, 0.f});
    power_->setPosition(0.f, -powerSize_.height / 2 + kPowerRaise);
    power_->setTextureRect({0.f, powerSize_.height, powerSize_.width, 0.f});
    spin_->setScale(kSpinScale);
    addChild(wheel_, 0);
    addChild(power_, 0);
    addChild(spin_, 0);
    label_->setPosition(kLabelPosition);
    label_->setVisible(false);
    addChild(label_, kLabelZOrder);
    showCountdown();
    setPosition(kStartPosition);
    startCountDown();
    return true;
}

void Spiner::onEnter() {
    Sprite::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void Spiner::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    Sprite::onExit();
}

void Spiner::startCountDown() {
    label_->setVisible(true);
    schedule(kCountDownKey, [this](float dt) { countDownTimer(dt); }, 1.f);
}

void Spiner::countDownTimer(float) {
    countdown_ -= 1;
    if (countdown_ <= 0) dismiss(false);
    else showCountdown();
}

void Spiner::dismiss(bool) {
    active_ = false;
    label_->setVisible(false);
    unschedule(kCountDownKey);
    engine::log("finish");
}

// The digit shows one of 0 to 9; a count outside that range is shown clamped.
void Spiner::showCountdown() {
    const int shown = std::clamp(countdown_, 0, static_cast<int>(DIGIT_TEXTS.size()) - 1);
    if (shown != countdown_) engine::log("Spiner: countdown %d cannot be shown, showing %d", countdown_, shown);
    label_->setString(DIGIT_TEXTS[static_cast<size_t>(shown)]);
}

float Spiner::mod(engine::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float Spiner::getAngle(engine::Vec2 point) const {
    const engine::Vec2 v = point - centre_;
    const engine::Vec2 up{0.f, 1.f};
    const float length = mod(v) * mod(up);
    if (length == 0.f) return previousAngle_;
    // Rounding can push the cosine just past ±1, where acos has no value.
    const float c = std::clamp(dot(v, up) / length, -1.f, 1.f);
    const float angle = std::acos(c) * kRadiansToDegrees;
    return point.x < centre_.x ? -angle : angle;
}

bool Spiner::onTouchBegan(engine::Touch* touch) {
    centre_ = getPosition();
    previousAngle_ = getAngle(touch->getLocation());
    return true;
}

void Spiner::onTouchMoved(engine::Touch* touch) {
    if (!active_) return;
    currentAngle_ = getAngle(touch->getLocation());
    // Between two events on opposite sides the finger crossed the top or the bottom.
    const float delta = currentAngle_ * previousAngle_ < 0.f ? 0.f : currentAngle_ - previousAngle_;
    rotation_ += delta;
    wheel_->setRotation(rotation_);
    previousAngle_ = currentAngle_;
    if (delta < 0.f) return;
    total_ += std::trunc(std::fabs(delta));
    turns_ = total_ / 360.f;
    const float fill = turns_ / kTurnsToFill;
    if (fill <= 1.f)
        power_->setTextureRect({0.f, powerSize_.height * (1.f - fill), powerSize_.width, powerSize_.height * fill});
}

float Spiner::getPowerFill() const {
    return powerSize_.height > 0.f ? power_->getTextureRect().size.height / powerSize_.height : 0.f;
}
