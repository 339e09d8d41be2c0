// Level 1 on the headless harness (the shared level driver), with the moves a child makes at each
// stage. Every helper aims at where the sprites are at that moment, so the same helpers play the
// level on any frame.
#pragma once

#include "engine/scheduler.hpp"
#include "game/levels/level1.hpp"
#include "support/level_driver.hpp"

namespace test {

class Level1 : public LevelDriver<game::LevelScreen1> {
  public:
    explicit Level1(engine::Size framePx = {768, 1024}) : LevelDriver(framePx) {}

    engine::Vec2 closeSpot() const { return at({623, 698}); }

    // ---- stage 1 ------------------------------------------------------------------------------
    void combToLice(bool lift = true) {
        dragPath({level->combIcon->position(), level->liceOverlay->position()}, 12, lift);
    }
    void openLicePopup() {
        combToLice();
        h.advance(0.5);
    }
    bool allLiceKilled() const {
        for (int k : level->louseKilled)
            if (k != 1) return false;
        return true;
    }
    void killAllLice() {
        for (int guard = 0; guard < 20 && !allLiceKilled(); ++guard) {
            for (int n = 1; n <= 5; ++n) {
                if (level->louseKilled[n - 1] == 1) continue;
                h.tap(level->louse(n)->position());
                break;
            }
            h.step();
        }
        h.advance(0.2);
    }
    void closeLicePopup() {
        h.tap(closeSpot());
        h.advance(0.1);
    }
    void finishLice() {
        openLicePopup();
        killAllLice();
        closeLicePopup();
    }

    // ---- stage 2 ------------------------------------------------------------------------------
    void tool2ToHole(bool lift = true) {
        dragPath({level->tool2Icon->position(), level->holeCover->position()}, 12, lift);
    }
    void openKeysPopup() {
        tool2ToHole();
        h.advance(0.5);
    }
    void tapRocks() {
        for (int n : {3, 2, 1}) {
            h.tap(level->rock(n)->position());
            h.step();
        }
    }
    void tapLeaves() {
        for (int n = 7; n >= 1; --n) {
            h.tap(level->leaf(n)->position());
            h.advance(0.3);
        }
    }
    void tapKeys() {
        h.tap(level->keys->position());
        h.step();
    }
    void closeKeysPopup() {
        h.tap(closeSpot());
        h.advance(0.1);
    }
    void finishKeys() {
        openKeysPopup();
        tapRocks();
        h.advance(0.6);
        tapLeaves();
        tapKeys();
        closeKeysPopup();
    }

    // ---- stages 3 and 4 ------------------------------------------------------------------------
    void fitCollar() {
        h.tap(level->collarIcon->position());
        h.advance(1.0);
    }
    engine::Vec2 fingerFor(const engine::Node* target) const {
        return level->nailFingerFor(target);
    }
    // Picks the nail tool up, brings its tip onto the leg's trigger, then over the three nails.
    void cutLeg(int k, bool lift = true) {
        const engine::Vec2 icon = level->nailToolIcon->position();
        const engine::Vec2 trigger = fingerFor(level->legTrigger(k));
        const engine::Vec2 n1 = fingerFor(level->legNail(k, 1));
        const engine::Vec2 n2 = fingerFor(level->legNail(k, 2));
        const engine::Vec2 n3 = fingerFor(level->legNail(k, 3));
        dragPath({icon, trigger, n1, n2, n3}, 10, lift);
    }
    void closeLeg() {
        h.tap(closeSpot());
        h.advance(0.1);
    }
    void finishLegs() {
        for (int k = 1; k <= 4; ++k) {
            cutLeg(k);
            h.advance(0.2);
            closeLeg();
        }
    }

    // ---- stage 5 ------------------------------------------------------------------------------
    // The spot where the sponge covers all four patches.
    engine::Vec2 scrubSpot() const { return at({490, 600}); }
    // Picks the sponge up, brings it to the scrub spot and rubs `rubs` more moves around it.
    void scrub(int rubs, bool lift = true) {
        const engine::Vec2 to = scrubSpot();
        dragAlong({level->spongeIcon->position(), to}, 10, false);
        for (int i = 0; i < rubs; ++i) {
            const float d = (i % 2) ? 3.0f : -3.0f;
            h.touchMoved(to + engine::Vec2{d, -d});
            h.step();
        }
        if (lift) h.touchEnded(to);
    }

    // ---- whole stages up to a point ----------------------------------------------------------
    void playToKeys() { finishLice(); }
    void playToCollar() {
        finishLice();
        finishKeys();
    }
    void playToNails() {
        playToCollar();
        fitCollar();
    }
    void playToSponge() {
        playToNails();
        finishLegs();
    }
};

}  // namespace test
