// Level 5 on the headless harness, with the moves a child makes at each stage.
//
// The level is built with the real pictures' sizes, on the frame size given (LevelDriver).
// Every helper goes through the real touch path (the harness's dispatcher) and aims at
// where the sprites are at that moment, through the level's own finger points for a tool's tip,
// so the same helpers play the level on any frame. Moves step one frame each, as a finger's
// moves arrive.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/scheduler.hpp"
#include "game/levels/level5.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"
#include "support/level_driver.hpp"

namespace test {

class Level5 : public LevelDriver<game::LevelScreen5> {
  public:
    using LevelDriver::LevelDriver;

    // A finger already down moves to `to` in `steps` moves, a frame after each.
    void moveTo(engine::Vec2 from, engine::Vec2 to, int steps = 10) {
        for (int i = 1; i <= steps; ++i) {
            h.touchMoved(from + (to - from) * (float(i) / float(steps)));
            h.step();
        }
    }
    // `rubs` moves jittering around `spot` (one unit each way, so the tip stays on it).
    void rub(engine::Vec2 spot, int rubs) {
        for (int i = 0; i < rubs; ++i) {
            const float d = (i % 2) ? 1.0f : -1.0f;
            h.touchMoved(spot + engine::Vec2{d, -d});
            h.step();
        }
    }
    // Picks a tool up at its icon and brings the finger to `to`; the finger stays down.
    void pickUpAndBring(const engine::Sprite* icon, engine::Vec2 to) {
        h.touchBegan(icon->position());
        h.step();
        moveTo(icon->position(), to);
    }
    // Touch down at `from`, `rubs` moves at `spot` (no travel), left down.
    void downAndRub(engine::Vec2 from, engine::Vec2 spot, int rubs) {
        h.touchBegan(from);
        h.step();
        rub(spot, rubs);
    }
    void lift(engine::Vec2 at) { h.touchEnded(at); }

    // ---- stage 1 ------------------------------------------------------------------------------
    engine::Vec2 onLeftDrop() const { return level->dropperFingerFor(level->dropLeft); }
    engine::Vec2 onRightDrop() const { return level->dropperFingerFor(level->dropRight); }
    // Both drops filled in one drag, then the drops melt into clean eyes and the sponge opens.
    void fillBothDrops() {
        pickUpAndBring(level->dropperIcon, onLeftDrop());
        rub(onLeftDrop(), 90);
        moveTo(onLeftDrop(), onRightDrop());
        rub(onRightDrop(), 90);
        lift(onRightDrop());
    }
    void finishDrops() {
        fillBothDrops();
        h.advance(2.0 + 1.5);
    }

    // ---- stage 2 ------------------------------------------------------------------------------
    void wipeBothSides() {
        const engine::Vec2 left = level->eyeDirtLeft->position();
        const engine::Vec2 right = level->eyeDirtRight->position();
        pickUpAndBring(level->spongeIcon, left);
        rub(left, 90);
        moveTo(left, right);
        rub(right, 90);
        lift(right);
    }

    // ---- stage 3 ------------------------------------------------------------------------------
    engine::Vec2 onSpot(int k) const { return level->laserFingerFor(level->eyeSpot(k)); }
    void burnAllSpots() {
        pickUpAndBring(level->laserIcon, onSpot(1));
        for (int k = 1; k <= 5; ++k) {
            if (k > 1) moveTo(onSpot(k - 1), onSpot(k));
            rub(onSpot(k), 90);
        }
        lift(onSpot(5));
    }
    void closeEyePopup() {
        h.tap(level->eyePopupClose->position());
        h.step();
    }

    // ---- stage 4 ------------------------------------------------------------------------------
    engine::Vec2 onPiece(int k) const { return level->tweezersFingerFor(level->debris(k)); }
    void pickAllPieces() {
        pickUpAndBring(level->tweezersIcon, onPiece(1));
        moveTo(onPiece(1), onPiece(2));
        moveTo(onPiece(2), onPiece(3));
        lift(onPiece(3));
    }

    // ---- stage 5 ------------------------------------------------------------------------------
    engine::Vec2 onPatch(int k) const { return level->drierFingerFor(level->bodyDirt(k)); }
    void blowAllPatches() {
        pickUpAndBring(level->drierIcon, onPatch(1));
        for (int k = 2; k <= 6; ++k) moveTo(onPatch(k - 1), onPatch(k));
        lift(onPatch(6));
    }

    // ---- whole stages up to a point ------------------------------------------------------------
    void playToSponge() { finishDrops(); }
    void playToLaser() {
        finishDrops();
        wipeBothSides();
    }
    void playToTweezers() {
        playToLaser();
        burnAllSpots();
        h.advance(1.0);  // the stars over the eye
        closeEyePopup();
    }
    void playToDrier() {
        playToTweezers();
        pickAllPieces();
    }

    // ---- what a test reads ----------------------------------------------------------------------
    std::vector<std::string> loops() const { return loopsSounding(); }
    // The pending timers of `method` on the level, in request order.
    std::vector<engine::PendingTimer> timersOf(void (game::LevelScreen5::*method)(float)) const {
        engine::TimerKey key{level, {}};
        std::memcpy(key.method.data(), &method, sizeof method);
        std::vector<engine::PendingTimer> found;
        for (const auto& timer : engine::scheduler().pending())
            if (timer.key == key && !timer.cancelled) found.push_back(timer);
        return found;
    }
};

}  // namespace test
