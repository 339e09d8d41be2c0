// Level 3 on the headless harness (the shared level driver), with the moves a child makes at each
// stage. Every helper goes through the real touch path and aims at where the sprites are at that
// moment, so the same helpers play the level on any frame. Drags step one frame per move.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/levels/level3.hpp"
#include "support/harness.hpp"
#include "support/level_driver.hpp"

namespace test {

inline void expectAt(const engine::Node* n, engine::Vec2 p, float tolerance = 1e-3f) {
    EXPECT_NEAR(n->position().x, p.x, tolerance);
    EXPECT_NEAR(n->position().y, p.y, tolerance);
}

class Level3 : public LevelDriver<game::LevelScreen3> {
  public:
    explicit Level3(engine::Size framePx = {768, 1024}) : LevelDriver(framePx) {}

    static engine::Vec2 middleOf(const engine::Node* node) {
        const engine::Rect box = node->boundingBox();
        return {box.midX(), box.midY()};
    }

    // `n` small moves around `spot`, a frame after each.
    void rub(engine::Vec2 spot, int n) {
        for (int i = 0; i < n; ++i) {
            const float d = (i % 2) ? 3.0f : -3.0f;
            h.touchMoved(spot + engine::Vec2{d, -d});
            h.step();
        }
    }

    // ---- stage 1 ------------------------------------------------------------------------------
    void tapHammer() { h.tap(middleOf(level->hammer)); }
    // The first tap, the second it takes to fly over the egg, and the strike.
    void strike() {
        tapHammer();
        h.advance(1.0);
        tapHammer();
    }
    // Both taps and the whole chain, up to the first pick.
    void hatch() {
        strike();
        h.advance(3.0);
    }

    // ---- stage 2 ------------------------------------------------------------------------------
    engine::Vec2 fingerOnPiece(int r) const {
        return level->tweezersFingerFor(level->pickPiece(r)->position());
    }
    engine::Vec2 fingerOnPlate() const { return level->tweezersFingerFor(level->plateRest()); }
    // Picks the tweezers up, takes pick r's piece and carries it onto the plate, holding it there
    // until the plate has slid in.
    void carry(int r, bool lift = true) {
        dragPath({level->tweezersIcon->position(), fingerOnPiece(r), fingerOnPlate()}, 12, false);
        rub(fingerOnPlate(), 50);
        if (lift) h.touchEnded(fingerOnPlate());
    }
    void clearShell() {
        for (int r = 1; r <= 9; ++r) carry(r);
    }

    // ---- stages 3 and 4 ------------------------------------------------------------------------
    engine::Vec2 overSnake() const { return middleOf(level->snake); }
    // Picks the shower (or the drier) up and makes `moves` moves with the finger over the snake.
    void shower(int moves, bool lift = true) {
        h.touchBegan(level->showerIcon->position());
        h.step();
        rub(overSnake(), moves);
        if (lift) h.touchEnded(overSnake());
    }
    void dry(int moves, bool lift = true) {
        h.touchBegan(level->drierIcon->position());
        h.step();
        rub(overSnake(), moves);
        if (lift) h.touchEnded(overSnake());
    }

    // ---- stage 5 ------------------------------------------------------------------------------
    engine::Vec2 fingerOnSpot() const {
        return level->syringeFingerFor(level->injectionTarget->position());
    }
    void placeSyringe() { dragPath({level->injectionIcon->position(), fingerOnSpot()}, 20); }

    // ---- whole stages up to a point -----------------------------------------------------------
    void playToShell() { hatch(); }
    void playToShower() {
        hatch();
        clearShell();
        h.advance(1.0);
    }
    // The drops reach 244 on the 244th move; one more takes them to 245.
    void playToDrier() {
        playToShower();
        shower(245);
    }
    // From 245 the drier brings the drops to 1 in 244 moves.
    void playToInjection() {
        playToDrier();
        dry(244);
    }

    // ---- what a test reads ----------------------------------------------------------------------
    size_t loopsOf(const std::string& file) const {
        size_t n = 0;
        for (const std::string& f : loopsSounding()) n += f == file;
        return n;
    }
};

}  // namespace test
