// Application: the game's one application object and the lifecycle calls the platform makes.
//
// The game derives its application class from this one; the platform keeps the single
// instance for the whole process and calls, in this order of slots: the destructor, launch
// finished (true to go on), entered background, will enter foreground, and the GL context
// attributes (asked for before the drawing surface is made). The instance registers itself on
// construction and unregisters on destruction; it owns nothing of the engine's.
#pragma once

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool onLaunchFinished() = 0;
    virtual void onEnteredBackground() = 0;
    virtual void onWillEnterForeground() = 0;
    virtual void initContextAttributes() {}

    static Application* instance();
};

}  // namespace engine
