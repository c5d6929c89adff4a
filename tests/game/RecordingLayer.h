#pragma once
// A screen for the toolkit tests: a BaseLayer that records every callback its widgets,
// dialogs and loading indicators make.

#include <utility>
#include <vector>

#include "engine/nodes/Node.h"
#include "ui/BaseLayer.h"

class RecordingLayer : public BaseLayer {
public:
    static engine::RefPtr<RecordingLayer> create() {
        engine::RefPtr<RecordingLayer> layer = engine::makeRef<RecordingLayer>();
        return layer->init() ? layer : nullptr;
    }

    using BaseLayer::tabCallback;
    void mainMenuCallback(engine::Ref* sender) override {
        auto* node = dynamic_cast<engine::Node*>(sender);
        buttonTags.push_back(node ? node->getTag() : -1);
    }
    void tabCallback(int tag, int kind) override { dialogAnswers.emplace_back(tag, kind); }
    void downloadCallback() override { ++downloads; }

    std::vector<int> buttonTags;
    std::vector<std::pair<int, int>> dialogAnswers;
    int downloads = 0;

protected:
    friend struct engine::RefFactory;
    RecordingLayer() = default;
};
