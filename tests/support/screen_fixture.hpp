// ScreenTest<T>: the fixture of the menu screens' tests (main menu, level select).
//
// start(frame) gives a fresh engine on a frame of that size (pixels), the menus' fixed picture
// sizes, zeroed host call counts and a running scene from the screen's factory; `screen` is then
// the screen under test. fresh(frame) does all of it but running a scene, for tests that build by
// hand. One harness lives at a time: a dying one resets the engine, so fresh() drops the old one
// first. The fixture owns the harness; `screen` belongs to the running scene.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/geometry.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "game/host_bridge.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace test {

// The main menu's picture sizes, fixed so the hit boxes do not depend on how the art is drawn.
inline void registerMainMenuSizes() {
    auto& p = engine::pictures();
    p.setSize("MainScreen_bg.png", {768, 1024});
    p.setSize("MainScreen_play.png", {260, 110});
    p.setSize("more.png", {110, 110});
    p.setSize("star.png", {110, 110});
}

// The main menu's and the level select's. The level pictures are narrower than 760 so a parked
// one lies wholly off screen.
inline void registerLevelSelectSizes() {
    registerMainMenuSizes();
    auto& p = engine::pictures();
    p.setSize("LevelScreen_bg.png", {768, 1024});
    p.setSize("LevelScreen_title.png", {500, 120});
    p.setSize("Button_home.png", {90, 90});
    p.setSize("levelscreen_next_btn.png", {90, 120});
    p.setSize("levelscreen_back_btn.png", {90, 120});
    for (int n = 1; n <= game::kLevelCount; ++n)
        p.setSize("levelscreen_L" + std::to_string(n) + ".png", {460, 520});
}

template <class T>
class ScreenTest : public ::testing::Test {
  protected:
    using MakeScene = std::unique_ptr<engine::Scene> (*)();
    using RegisterSizes = void (*)();

    ScreenTest(MakeScene makeScene, RegisterSizes registerSizes)
        : makeScene_(makeScene), registerSizes_(registerSizes) {}

    void fresh(engine::Size frame = {768, 1024}) {
        h.reset();
        h = std::make_unique<Harness>(frame);
        registerSizes_();  // after the harness: setting the asset folder forgets sizes
        game::resetHostCallCounts();
    }

    void start(engine::Size frame = {768, 1024}) {
        fresh(frame);
        h->run(makeScene_());
        screen = h->screen<T>();
        ASSERT_NE(screen, nullptr);
    }

    std::unique_ptr<Harness> h;
    T* screen = nullptr;

  private:
    MakeScene makeScene_;
    RegisterSizes registerSizes_;
};

}  // namespace test
