#pragma once
// What ProgressTo and ProgressFromTo drive: a node that shows a percentage (the
// ProgressTimer implements it). The actions find it on their target by dynamic_cast.

namespace engine {

class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    [[nodiscard]] virtual float getPercentage() const = 0;
    virtual void setPercentage(float percent) = 0;
};

}  // namespace engine
