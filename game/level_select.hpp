// LevelScreen: the level select, between the main menu and the five levels.
//
// One big level picture at a time (page 1 to 5), left and right arrows that page through them,
// and a home button. Pictures jump, with no animation: the shown one stands at (380, 470), those
// paged past forwards wait at (-380, 470), those paged past backwards at (1500, 470). An arrow at
// the end of the range is dimmed to opacity 100. Touching the shown picture starts its level
// through a 0.5 s fade; home and the back key lead to the main menu. Every build asks the host
// for a full-screen advert. The screen touches no music.
//
//   director.replaceScene(game::makeLevelSelectScene(), 0.5f);
#pragma once

#include "engine/sprite.hpp"
#include "game/screen.hpp"

namespace game {

class LevelScreen : public Screen {
  public:
    static constexpr engine::Vec2 kShown{380, 470};
    static constexpr engine::Vec2 kPastForwards{-380, 470};
    static constexpr engine::Vec2 kPastBackwards{1500, 470};
    static constexpr int kDimmed = 100;
    static constexpr int kFull = 255;

    ~LevelScreen() override;

    // Builds the screen; false if the base layer's initialisation failed.
    bool build();

    void onKeyReleased(int keyCode) override;

    // Picture of level n (1 to 5; null for any other n).
    engine::Sprite* levelPicture(int n) const;

    int page = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* levelPicture1 = nullptr;
    engine::Sprite* levelPicture2 = nullptr;
    engine::Sprite* levelPicture3 = nullptr;
    engine::Sprite* levelPicture4 = nullptr;
    engine::Sprite* levelPicture5 = nullptr;

  protected:
    void touchBegan() override;

  private:
    void place(int n, engine::Vec2 design);
    void pageForward();
    void pageBackward();
    void goHome();
};

}  // namespace game
