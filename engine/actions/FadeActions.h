#pragma once
// Changes a node's opacity. FadeTo goes from the opacity the node has when it starts;
// FadeIn always goes from 0 to 255 and FadeOut from 255 to 0, whatever the node showed
// before, so a repeated FadeIn fades in again on every cycle.

#include <cstdint>
#include <optional>

#include "engine/actions/Action.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;

protected:
    // Always starts from `from`.
    FadeTo(float duration, uint8_t from, uint8_t to);

private:
    std::optional<uint8_t> fixedFrom_;
    uint8_t from_ = 255;
    uint8_t to_;

protected:
    friend struct RefFactory;
    FadeTo(float duration, uint8_t opacity);
};

class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);

protected:
    friend struct RefFactory;
    explicit FadeIn(float duration);
};

class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);

protected:
    friend struct RefFactory;
    explicit FadeOut(float duration);
};

}  // namespace engine
