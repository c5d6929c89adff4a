#pragma once
// A screen for the request client tests: a BaseLayer that records each refresh, with the
// transfer outcome it saw, and can act on it (send the next request of a chain).

#include <functional>

#include "net/NetDatas.h"
#include "ui/BaseLayer.h"

class PollingLayer : public BaseLayer {
public:
    static engine::RefPtr<PollingLayer> create() {
        engine::RefPtr<PollingLayer> layer = engine::makeRef<PollingLayer>();
        return layer->init() ? layer : nullptr;
    }
    void refreshCallback() override {
        ++refreshes;
        retValueSeen = NetDatas::retValue;
        if (onRefresh) onRefresh();
    }

    int refreshes = 0;
    int retValueSeen = 1;  // no refresh yet
    std::function<void()> onRefresh;

protected:
    friend struct engine::RefFactory;
    PollingLayer() = default;
};
