// Level 1 on the headless harness, with the moves a child makes at each stage.
//
// The level is built with the real pictures' sizes (the built asset folder), on the frame size
// given. Every helper goes through the real touch path (the harness's dispatcher) and aims at
// where the sprites are at that moment, so the same helpers play the level on any frame.
// Drags step one frame per move, as a finger's moves arrive.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/scheduler.hpp"
#include "game/levels/level1.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace test {

class Level1 {
  public:
    explicit Level1(engine::Size framePx = {768, 1024}) : h(framePx) {
        h.run(game::makeScreenScene<game::LevelScreen1>());
        level = h.screen<game::LevelScreen1>();
    }

    Harness h;
    game::LevelScreen1* level = nullptr;

    engine::Vec2 at(engine::Vec2 design) const { return level->scaling().at(design); }
    engine::Vec2 closeSpot() const { return at({623, 698}); }

    // Touch down at `from`, `movesPerLeg` moves along each leg (a frame after each), up at the end.
    void dragPath(std::initializer_list<engine::Vec2> points, int movesPerLeg = 12,
                  bool lift = true) {
        std::vector<engine::Vec2> p(points);
        h.touchBegan(p.front());
        h.step();
        for (size_t leg = 1; leg < p.size(); ++leg) {
            for (int i = 1; i <= movesPerLeg; ++i) {
                const float t = float(i) / float(movesPerLeg);
                h.touchMoved(p[leg - 1] + (p[leg] - p[leg - 1]) * t);
                h.step();
            }
        }
        if (lift) h.touchEnded(p.back());
    }
    void tapNow(engine::Vec2 p) { h.tap(p); }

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
        h.touchBegan(level->spongeIcon->position());
        h.step();
        const engine::Vec2 from = level->spongeIcon->position();
        const engine::Vec2 to = scrubSpot();
        for (int i = 1; i <= 10; ++i) {
            h.touchMoved(from + (to - from) * (float(i) / 10.0f));
            h.step();
        }
        for (int i = 0; i < rubs; ++i) {
            const float d = (i % 2) ? 3.0f : -3.0f;
            h.touchMoved(to + engine::Vec2{d, -d});
            h.step();
        }
        if (lift) h.touchEnded(to);
    }

    // ---- whole stages up to a point
    // --------------------------------------------------------------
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

    // ---- what a test reads ----------------------------------------------------------------------
    size_t played(const std::string& file, size_t from = 0) const {
        size_t n = 0;
        for (const auto& f : const_cast<Harness&>(h).audio().effectsPlayed(from))
            if (f == file) ++n;
        return n;
    }
    size_t callCount() const { return const_cast<Harness&>(h).audio().calls().size(); }
    bool settingsEnabled() const {
        for (auto* item : {level->settingsItem, level->homeItem, level->musicItem,
                           level->restartItem, level->nextItem})
            if (!item->isEnabled()) return false;
        return true;
    }
    bool settingsDisabled() const {
        for (auto* item : {level->settingsItem, level->homeItem, level->musicItem,
                           level->restartItem, level->nextItem})
            if (item->isEnabled()) return false;
        return true;
    }
};

}  // namespace test
