#pragma once
// A node that counts how many of its kind are alive, so a test sees its destructor run
// (the sanitizer build catches any use after that).

#include "engine/nodes/Node.h"

class CountingNode : public engine::Node {
public:
    static engine::RefPtr<CountingNode> create() { return engine::makeRef<CountingNode>(); }
    ~CountingNode() override { --live(); }

    static int& live() {
        static int count = 0;
        return count;
    }

protected:
    friend struct engine::RefFactory;
    CountingNode() { ++live(); }
};
