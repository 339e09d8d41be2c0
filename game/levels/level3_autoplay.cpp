// The autoplay steps of Level 3: a child playing the snake from its first frame to the complete
// popup, through the real touch path.
#include <string>
#include <vector>

#include "game/autoplay.hpp"
#include "game/levels/autoplay_steps.hpp"
#include "game/levels/level3.hpp"

namespace game {

namespace {

using engine::Vec2;
using L3 = LevelScreen3;
using autoplay::rubAround;
using autoplay::Stroke;
using autoplay::through;

constexpr autoplay::Steps<L3> steps;

// Uses the box rather than position() because the hammer is anchored at its bottom edge, so its
// position lies on the rim of the picture and not inside it.
Vec2 middleOf(const engine::Node* node) {
    const engine::Rect box = node->boundingBox();
    return {box.midX(), box.midY()};
}

// Where the finger rubs the shower and the drier: over the middle of the snake.
Vec2 overTheSnake(const L3& l) {
    return middleOf(l.snake);
}

void playHammer(Autoplay& play) {
    steps.tapOn(play, "the hammer tapped on the panel", [](L3& l) { return middleOf(l.hammer); });
    // The second tap has to wait for this flag: the first tap clears hammerStage, and swingStage
    // is set only 1 s later, so a tap in between does nothing.
    steps.waitFor(play, "the hammer over the egg, ready to strike",
                  [](L3& l) { return l.swingStage; });
    play.screenshot("level3_hammer");
    steps.tapOn(play, "the hammer tapped to strike", [](L3& l) { return middleOf(l.hammer); });
    steps.waitFor(play, "the egg to break", [](L3& l) { return l.eggPart9->isVisible(); });
    // The flight back takes 0.5 s and the pieces start to fall 1 s after they appear, so 0.3 s
    // catches the hammer in flight and the shell still in place.
    play.wait(0.3, "the hammer to fly back");
    play.screenshot("level3_breaking");
    steps.waitFor(play, "the snake grown and the tweezers pulsing",
                  [](L3& l) { return l.pickStage[0]; });
    play.screenshot("level3_snake");
}

// Finger points are shifted by the probe offset, since the tip, not the finger, must touch the
// piece and then the plate. The path starts on the icon because only a touch there picks the
// tweezers up.
void playPick(Autoplay& play, int r) {
    const std::string pick = "pick " + std::to_string(r);
    steps.stroke(
        play, "the tweezers' tip carrying the piece of " + pick + " onto the plate", [r](L3& l) {
            const Vec2 piece = l.tweezersFingerFor(l.pickPiece(r)->position());
            const Vec2 plate = l.tweezersFingerFor(l.plateRest());
            std::vector<Vec2> points = through({l.tweezersIcon->position(), piece, plate}, 24);
            // Held over the plate until it has slid in (the first pick brings it in 1 s).
            for (Vec2 p : rubAround(points.back(), 50)) points.push_back(p);
            return points;
        });
    // pickStage counts from 0, so pickStage[r] belongs to pick r + 1: laying piece 6 in pick 4
    // sets pickStage[4], which opens pick 5. Pick 9 has no successor; showerStage is set when its
    // finger lifts.
    if (r < 9) {
        steps.waitFor(play, "the piece of " + pick + " on the plate",
                      [r](L3& l) { return l.pickStage[r]; });
    } else {
        steps.waitFor(play, "the last piece on the plate and the shower pulsing",
                      [](L3& l) { return l.showerStage; });
    }
}

void playShell(Autoplay& play) {
    for (int r = 1; r <= 9; ++r) {
        playPick(play, r);
        if (r == 4) play.screenshot("level3_shell_half");
    }
    play.wait(1.2, "the plate and the shell to slide away");
    play.screenshot("level3_shell_cleared");
}

void playShowerAndDrier(Autoplay& play) {
    steps.stroke(
        play, "the shower picked up and brought over the snake",
        [](L3& l) {
            std::vector<Vec2> points = through({l.showerIcon->position(), overTheSnake(l)}, 20);
            for (Vec2 p : rubAround(overTheSnake(l), 120)) points.push_back(p);
            return points;
        },
        Stroke{true, false});
    play.screenshot("level3_shower");
    // Carries on from the stroke above with the shower still in hand, as it starts over the snake
    // and not on the icon. Drops rise 1 a move and the drier opens at 244, so both rubs together
    // must supply that many moves.
    steps.stroke(
        play, "the shower rubbed on until the drops are full",
        [](L3& l) { return rubAround(overTheSnake(l), 140); }, Stroke{false, true});
    steps.waitFor(play, "the snake wet and the drier pulsing", [](L3& l) { return l.drierStage; });
    // Drops fall 1 a move from about 245, and the syringe stage opens when one reaches 1, so a
    // much shorter rub would leave the next wait hanging.
    steps.stroke(play, "the drier blown over the snake until the drops are nearly gone", [](L3& l) {
        std::vector<Vec2> points = through({l.drierIcon->position(), overTheSnake(l)}, 20);
        for (Vec2 p : rubAround(overTheSnake(l), 240)) points.push_back(p);
        return points;
    });
    steps.waitFor(play, "the snake dry and the syringe pulsing",
                  [](L3& l) { return l.injectionStage; });
    play.wait(0.3, "the stars to burst");
    play.screenshot("level3_dried");
}

void playInjection(Autoplay& play) {
    steps.stroke(play, "the syringe dragged onto the injection spot", [](L3& l) {
        return through(
            {l.injectionIcon->position(), l.syringeFingerFor(l.injectionTarget->position())}, 30);
    });
    steps.waitFor(play, "the syringe resting on the snake",
                  [](L3& l) { return l.syringeTapStage; });
    play.screenshot("level3_syringe");
    steps.tapOn(play, "the syringe tapped", [](L3& l) { return l.injectionHand->position(); });
    // The empty syringe shows for only 1 s before HideInjection removes it, so the screenshot must
    // follow at once.
    steps.waitFor(play, "the syringe emptied", [](L3& l) { return l.injectionEmpty->isVisible(); });
    play.screenshot("level3_injected");
}

}  // namespace

// The order is fixed: each part ends by waiting for the stage flag that the next part's first
// touch needs.
void appendLevel3Script(Autoplay& play) {
    steps.waitForFirstFrame(play);
    play.screenshot("level3_start");
    playHammer(play);
    playShell(play);
    playShowerAndDrier(play);
    playInjection(play);
    steps.waitForComplete(play);
    play.screenshot("level3_complete");
}

}  // namespace game
