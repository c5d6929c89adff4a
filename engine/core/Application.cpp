#include "engine/core/Application.h"

namespace engine {
namespace {
Application* sharedApplication = nullptr;
}

Application::Application() { sharedApplication = this; }

Application::~Application() {
    if (sharedApplication == this) sharedApplication = nullptr;
}

Application* Application::getInstance() { return sharedApplication; }

bool Application::run() {
    if (launched_) return true;
    launched_ = true;
    return applicationDidFinishLaunching();
}

}  // namespace engine
