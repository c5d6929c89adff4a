#include "ui/LabelFit.h"

float scaleToFit(const engine::Label& label, float width) {
    const float own = label.getContentSize().width;
    return own > width && own > 0.f ? width / own : 1.f;
}
