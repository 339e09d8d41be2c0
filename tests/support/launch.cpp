/*
 * Brings the game up through its own entry points, asking for the application object only after
 * JNI_OnLoad has run; a missing application or view is recorded as a test failure and returns
 * false.
 */
#include "support/launch.hpp"

#include <gtest/gtest.h>

#include "engine/application.hpp"
#include "engine/director.hpp"
#include "game/app.hpp"

namespace test {

bool launchGame() {
    JNI_OnLoad(nullptr, nullptr);
    engine::Application* app = engine::Application::instance();
    EXPECT_NE(app, nullptr) << "the game made no application object";
    if (!app) return false;
    app->initContextAttributes();
    const bool launched = app->onLaunchFinished() && engine::director().view();
    EXPECT_TRUE(launched) << "the game did not launch";
    return launched;
}

}  // namespace test
