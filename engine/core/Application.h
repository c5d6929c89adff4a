#pragma once
// Base of the game's application object. Constructing one registers it as the shared
// application; hosts call run() once at start and the two handlers when the game goes to
// the background and comes back.

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The most recently constructed application, or null.
    static Application* getInstance();

    // Calls applicationDidFinishLaunching once; returns its answer.
    bool run();
    [[nodiscard]] bool hasLaunched() const { return launched_; }

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

private:
    bool launched_ = false;
};

}  // namespace engine
