// Level 3 on the headless harness, with the moves a child makes at each stage.
//
// The level is built with the real pictures' sizes (the built asset folder), on the frame size
// given. Every helper goes through the real touch path and aims at where the sprites are at that
// moment, so the same helpers play the level on any frame. Drags step one frame per move.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "game/levels/level3.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace test {

inline void expectAt(const engine::Node* n, engine::Vec2 p, float tolerance = 1e-3f) {
    EXPECT_NEAR(n->position().x, p.x, tolerance);
    EXPECT_NEAR(n->position().y, p.y, tolerance);
}

class Level3 {
  public:
    explicit Level3(engine::Size framePx = {768, 1024}) : h(framePx) {
        h.run(game::makeScreenScene<game::LevelScreen3>());
        level = h.screen<game::LevelScreen3>();
    }

    Harness h;
    game::LevelScreen3* level = nullptr;

    engine::Vec2 at(engine::Vec2 design) const { return level->scaling().at(design); }
    static engine::Vec2 middleOf(const engine::Node* node) {
        const engine::Rect box = node->boundingBox();
        return {box.midX(), box.midY()};
    }

    // Touch down at the first point, `movesPerLeg` moves along each leg (a frame after each), up
    // at the end unless told to stay down.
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
    size_t played(const std::string& file, size_t from = 0) const {
        size_t n = 0;
        for (const auto& f : const_cast<Harness&>(h).audio().effectsPlayed(from))
            if (f == file) ++n;
        return n;
    }
    size_t loopsOf(const std::string& file) const {
        size_t n = 0;
        for (const std::string& f : const_cast<Harness&>(h).audio().loopsSounding()) n += f == file;
        return n;
    }
    size_t callCount() const { return const_cast<Harness&>(h).audio().calls().size(); }
};

}  // namespace test
