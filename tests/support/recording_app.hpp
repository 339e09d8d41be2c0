// RecordingApp: an application object that only writes down the lifecycle calls it gets
// ("background", "foreground"), for tests of the platform's frame loops and lifecycle.
//
//   test::RecordingApp app;      // the process's application while it lives
//   ... lose focus, regain it ...
//   EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
#pragma once

#include <string>
#include <vector>

#include "engine/application.hpp"

namespace test {

class RecordingApp : public engine::Application {
  public:
    bool onLaunchFinished() override { return true; }
    void onEnteredBackground() override { calls.push_back("background"); }
    void onWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

}  // namespace test
