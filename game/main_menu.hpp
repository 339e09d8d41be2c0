// HelloWorld: the main menu, the first screen and the one every home button leads back to.
//
// A full-screen title picture with three plain-sprite buttons tested on touch began: play (to the
// level select through a 1.0 s fade), more games and rate (handed to the host activity). The back
// key is handed to the host too; the menu never leaves on it. With sound on, every build starts
// the title music "news_intro.mp3", looped. Every touch end is logged with its GL location.
//
//   director.runWithScene(game::makeMainMenuScene());
//
// Also here: the two button animations the main menu and the level select share.
#pragma once

#include "engine/action.hpp"
#include "engine/sprite.hpp"
#include "game/screen.hpp"

namespace game {

// Six 0.1 s scale steps that squash the button one way, then the other, hold it, and end at
// (sx, sy).
engine::ActionPtr squashWobble(float sx, float sy);
// Scales to (k sx, k sy) in 0.2 s and back to (sx, sy) in 0.2 s.
engine::ActionPtr pressBounce(float k, float sx, float sy);

// The play button clicks with Screen::clickedSound; more games and rate click with "Click_1.mp3".
class HelloWorld : public Screen {
  public:
    ~HelloWorld() override;

    // Builds the screen; false if the base layer's initialisation failed.
    bool build();

    void onKeyReleased(int keyCode) override;

    engine::Sprite* background = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* moreGamesButton = nullptr;
    engine::Sprite* rateButton = nullptr;

  protected:
    void touchBegan() override;

  private:
    void startSound();
};

}  // namespace game
