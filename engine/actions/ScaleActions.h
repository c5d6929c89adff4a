#pragma once
// Scales a node, uniformly or per axis: ScaleTo to a scale, ScaleBy by a factor of the
// scale it has when the action starts.

#include "engine/actions/Action.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;

protected:
    float startX_ = 1.f, startY_ = 1.f;
    float endX_ = 1.f, endY_ = 1.f;

private:
    float scaleX_, scaleY_;

protected:
    friend struct RefFactory;
    ScaleTo(float duration, float scaleX, float scaleY);
};

class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float factor);
    static RefPtr<ScaleBy> create(float duration, float factorX, float factorY);

    void startWithTarget(ActionTarget* target) override;

private:
    float factorX_, factorY_;

protected:
    friend struct RefFactory;
    ScaleBy(float duration, float factorX, float factorY);
};

}  // namespace engine
