// The autoplay steps of Level 1: a child playing the dog from its first frame to the complete
// popup, through the real touch path.
//
// Every aim is read from the level at the moment the step runs (the sprites' positions on this
// frame size, the lice where they crawl now), so the same script plays on any device. Drags are
// strokes of many small moves, one per frame; taps are a touch down and up at one point.
#include <string>
#include <vector>

#include "game/autoplay.hpp"
#include "game/levels/autoplay_steps.hpp"
#include "game/levels/level1.hpp"

namespace game {

namespace {

using autoplay::rubAround;
using autoplay::Stroke;
using autoplay::through;
using engine::Vec2;

// The functions below only append steps to play; the lambdas run later, each handed the live
// LevelScreen1. Loop counters and leg numbers are therefore captured by value, because a reference
// to them would dangle by the time the step runs.
constexpr autoplay::Steps<LevelScreen1> steps;

// True once all five entries are exactly 1, the same test the tapping step uses to find the lice
// that are left.
bool allKilled(const LevelScreen1& l) {
    for (int k : l.louseKilled)
        if (k != 1) return false;
    return true;
}

void playLice(Autoplay& play) {
    steps.stroke(play, "the comb dragged from the panel onto the lice", [](LevelScreen1& l) {
        return through({l.combIcon->position(), l.liceOverlay->position()}, 24);
    });
    // Waits for the stage flag and the popup's picture together, so no tap is sent while one of
    // them still lags.
    steps.waitFor(play, "the lice popup to open",
                  [](LevelScreen1& l) { return l.liceStage && l.licePopupBack->isVisible(); });
    play.wait(0.3, "the lice to crawl on a little");
    play.screenshot("level1_lice_popup");
    // One tap per louse, where it crawls at that moment; a louse that died with a neighbour is
    // skipped (the tap then lands on an empty spot of the fur).
    for (int i = 1; i <= 5; ++i) {
        // The search starts again at louse 1 for every tap and takes the first one not yet killed,
        // so a missed louse is aimed at again. If the first tap kills lice 1 and 2, the second
        // goes to louse 3, the fourth to louse 5, and the fifth finds none left.
        steps.tapOn(play, "a crawling louse tapped", [](LevelScreen1& l) {
            for (int n = 1; n <= 5; ++n)
                if (l.louseKilled[n - 1] != 1) return l.louse(n)->position();
            // A design point mapped onto this frame, reached only when every louse is already
            // dead.
            return l.scaling().at({384, 600});
        });
        play.wait(0.25, "the dead louse to shrink away");
    }
    // The next step taps the close button, so the five kills are not enough: the button must be
    // armed too.
    steps.waitFor(play, "all five lice dead and the close button lit",
                  [](LevelScreen1& l) { return allKilled(l) && l.liceCloseArmed; });
    play.screenshot("level1_lice_done");
    steps.tapOn(play, "the lice popup's close button tapped",
                [](LevelScreen1& l) { return l.licePopupClose->position(); });
    // The next drag starts from tool 2, so its stage must be open and the popup no longer covering
    // the panel.
    steps.waitFor(play, "the lice popup to close and tool 2 to pulse", [](LevelScreen1& l) {
        return l.tool2Stage && !l.licePopupBack->isVisible() && !l.liceOverlay->isVisible();
    });
    play.wait(0.3, "tool 2 to pulse a little");
    play.screenshot("level1_lice_closed");
}

void playKeys(Autoplay& play) {
    steps.stroke(play, "tool 2 dragged from the panel onto the hole cover", [](LevelScreen1& l) {
        return through({l.tool2Icon->position(), l.holeCover->position()}, 24);
    });
    steps.waitFor(play, "the keys popup to open",
                  [](LevelScreen1& l) { return l.keyPopupStage && l.keyPopupBack->isVisible(); });
    play.screenshot("level1_keys_popup");
    // Rocks 3 to 1, then leaves 7 to 1, then the keys: the reverse of their creation order, so
    // among pieces of equal z the topmost goes first.
    for (int n : {3, 2, 1}) {
        steps.tapOn(play, "rock " + std::to_string(n) + " tapped away",
                    [n](LevelScreen1& l) { return l.rock(n)->position(); });
        // Waits for each piece before aiming at the next. Numbers start at 1 and the array at 0,
        // so rock 3 is read from rockGone[2].
        steps.waitFor(play, "rock " + std::to_string(n) + " to be gone",
                      [n](LevelScreen1& l) { return l.rockGone[n - 1] == 1; });
    }
    // The flags can be set while the rocks are still moving; the pause keeps them out of the
    // screenshot.
    play.wait(0.6, "the rocks to fall away");
    play.screenshot("level1_keys_rocks_gone");
    for (int n = 7; n >= 1; --n) {
        steps.tapOn(play, "leaf " + std::to_string(n) + " swept away",
                    [n](LevelScreen1& l) { return l.leaf(n)->position(); });
        steps.waitFor(play, "leaf " + std::to_string(n) + " to be gone",
                      [n](LevelScreen1& l) { return l.leafGone[n - 1] == 1; });
    }
    steps.tapOn(play, "the keys tapped", [](LevelScreen1& l) { return l.keys->position(); });
    steps.waitFor(play, "the keys found and the close button lit",
                  [](LevelScreen1& l) { return l.keysFound == 1 && l.keyCloseArmed; });
    play.wait(0.4, "the stars to burst");
    play.screenshot("level1_keys_done");
    steps.tapOn(play, "the keys popup's close button tapped",
                [](LevelScreen1& l) { return l.keyPopupClose->position(); });
    steps.waitFor(play, "the keys popup to close and the collar to pulse", [](LevelScreen1& l) {
        return l.collarStage && !l.keyPopupBack->isVisible() && !l.holeCover->isVisible();
    });
    play.wait(0.3, "the collar to pulse a little");
    play.screenshot("level1_keys_closed");
}

void playCollar(Autoplay& play) {
    steps.tapOn(play, "the collar tapped on the panel",
                [](LevelScreen1& l) { return l.collarIcon->position(); });
    steps.waitFor(play, "the new collar to be fitted",
                  [](LevelScreen1& l) { return l.fittedCollar->isVisible(); });
    play.wait(0.4, "the stars to burst");
    play.screenshot("level1_collar_done");
    // Seeing the fitted collar does not mean the nail stage is open. playLeg(1) begins by dragging
    // the nail tool, so this part must end on nailStage1.
    steps.waitFor(play, "the nail tool to pulse for leg 1",
                  [](LevelScreen1& l) { return l.nailStage1; });
}

// Each leg takes two separate strokes from the panel: the first only opens the close-up, the
// second does the cutting.
void playLeg(Autoplay& play, int k) {
    const std::string leg = "leg " + std::to_string(k);
    steps.stroke(
        play, "the nail tool's tip dragged onto the dog's nail for " + leg, [k](LevelScreen1& l) {
            // The finger is aimed so that the tool's tip, not the finger itself, lands on the
            // nail.
            return through({l.nailToolIcon->position(), l.nailFingerFor(l.legTrigger(k))}, 24);
        });
    steps.waitFor(play, "the nail popup of " + leg + " to open", [k](LevelScreen1& l) {
        return l.nailPopupBack->isVisible() && l.leg(k)->isVisible();
    });
    play.screenshot("level1_nails" + std::to_string(k) + "_popup");
    steps.stroke(play, "the nail tool picked up again and the three nails of " + leg + " cut",
                 [k](LevelScreen1& l) {
                     // One unbroken hold from the panel past nails 1, 2 and 3, with the finger
                     // position worked out anew for each nail.
                     return through(
                         {l.nailToolIcon->position(), l.nailFingerFor(l.legNail(k, 1)),
                          l.nailFingerFor(l.legNail(k, 2)), l.nailFingerFor(l.legNail(k, 3))},
                         16);
                 });
    steps.waitFor(play, "the three nails of " + leg + " cut and the close button lit",
                  [k](LevelScreen1& l) { return l.nailCloseArmed(k); });
    play.wait(0.6, "the cut nails to fall away");
    play.screenshot("level1_nails" + std::to_string(k) + "_done");
    steps.tapOn(play, "the nail popup's close button tapped for " + leg,
                [](LevelScreen1& l) { return l.nailPopupClose->position(); });
    // Leg k hands over to nailStage(k + 1), so leg 2 waits for stage 3; leg 4 has no next leg and
    // waits for the sponge stage instead.
    if (k < 4) {
        steps.waitFor(
            play,
            "the nail popup to close and the nail tool to pulse for leg " + std::to_string(k + 1),
            [k](LevelScreen1& l) { return !l.nailPopupBack->isVisible() && l.nailStage(k + 1); });
    } else {
        steps.waitFor(
            play, "the last nail popup to close and the sponge to pulse",
            [](LevelScreen1& l) { return !l.nailPopupBack->isVisible() && l.spongeStage; });
        play.wait(0.3, "the sponge to pulse a little");
        play.screenshot("level1_nails_closed");
    }
}

// The sponge rubs around the one spot where it covers all four patches.
void playSponge(Autoplay& play) {
    // This stroke and the next form one hold: the first puts the finger down and leaves it there,
    // so the screenshot catches the sponge in use, and the second lifts it.
    steps.stroke(
        play, "the sponge picked up and rubbed over the dirty patches",
        [](LevelScreen1& l) {
            std::vector<Vec2> points =
                through({l.spongeIcon->position(), l.scaling().at({490, 600})}, 20);
            for (Vec2 p : rubAround(l.scaling().at({490, 600}), 40)) points.push_back(p);
            return points;
        },
        Stroke{true, false});
    play.screenshot("level1_sponge_rubbing");
    steps.stroke(
        play, "the sponge rubbed on until every patch is gone",
        [](LevelScreen1& l) {
            // Rubs around the same point where the first stroke stopped, so the held sponge does
            // not jump between the two.
            return rubAround(l.scaling().at({490, 600}), 60);
        },
        Stroke{false, true});
    steps.waitFor(play, "all four dirty patches washed off", [](LevelScreen1& l) {
        return l.dirtDone[0] == 1 && l.dirtDone[1] == 1 && l.dirtDone[2] == 1 && l.dirtDone[3] == 1;
    });
    play.screenshot("level1_sponge_done");
}

}  // namespace

// The order is fixed, as each part ends by waiting for the flag the next one needs: playLice for
// tool2Stage, playKeys for collarStage, playCollar for nailStage1, and each leg for the next leg
// or the sponge.
void appendLevel1Script(Autoplay& play) {
    steps.waitForFirstFrame(play);
    play.screenshot("level1_start");
    playLice(play);
    playKeys(play);
    playCollar(play);
    for (int k = 1; k <= 4; ++k) playLeg(play, k);
    playSponge(play);
    // playSponge stops at the four clean patches, so the delayed popup has to be waited for here
    // before the last screenshot.
    steps.waitForComplete(play);
    play.screenshot("level1_complete");
}

}  // namespace game
