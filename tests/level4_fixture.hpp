// Level 4 on the headless harness, with the moves a child makes at each stage.
//
// Every helper goes through the real touch path and aims at where the sprites are at that moment
// (the tools' tips at the pieces, the drier's air at a wandering germ), so the same helpers play
// the level on any frame.
#pragma once

#include <string>
#include <vector>

#include "engine/particles.hpp"
#include "game/levels/level4.hpp"
#include "support/level_driver.hpp"

namespace test {

class Level4 : public LevelDriver<game::LevelScreen4> {
    using L4 = game::LevelScreen4;

  public:
    explicit Level4(engine::Size framePx = {768, 1024}) : LevelDriver(framePx) {}

    engine::Vec2 closeSpot() const { return at({611, 672}); }
    engine::Vec2 pig() const { return at({461, 352}); }
    void tapClose() {
        h.tap(closeSpot());
        h.step();
    }

    // ---- stage 1 ------------------------------------------------------------------------------
    // Picks the gel up and rubs it `moves` times over the gel layer, each move overlapping it.
    void rubGel(int moves, bool lift = true) {
        h.touchBegan(level->gelIcon->position());
        h.step();
        rubOn(moves);
        if (lift) h.touchEnded(pig());
    }
    // More rubbing moves over the gel layer with the finger already down.
    void rubOn(int moves) {
        for (int i = 0; i < moves; ++i) {
            const float d = (i % 2) ? 3.0f : -3.0f;
            h.touchMoved(pig() + engine::Vec2{d, -d});
            h.step();
        }
    }
    void finishGel() {
        rubGel(246);
        h.advance(1.0);
    }

    // ---- stage 2 ------------------------------------------------------------------------------
    void magnetToPig(bool lift = true) {
        dragPath({level->magnetIcon->position(), pig()}, 12, lift);
    }
    void tapMagnetPieces(int upTo = 5) {
        for (int k = 1; k <= upTo; ++k) {
            h.tap(level->magnetDirt(k)->position());
            h.step();
        }
    }
    void finishMagnet() {
        magnetToPig();
        tapMagnetPieces();
        tapClose();
    }

    // ---- stage 3 ------------------------------------------------------------------------------
    engine::Vec2 removerOn(int k) const {
        return level->removerFingerFor(level->removerDirt(k)->position());
    }
    // Picks the remover up, brings its tip onto the pig (the close-up opens) and then over the
    // pieces listed, in that order.
    void scrape(std::initializer_list<int> pieces, bool lift = true) {
        tipOver(level->removerIcon, &L4::removerFingerFor, &L4::removerDirt, pieces, lift);
    }
    void finishRemover() {
        scrape({1, 2, 3, 4, 5, 6, 7, 8, 9});
        h.advance(1.0);
        tapClose();
    }

    // ---- stage 4 ------------------------------------------------------------------------------
    engine::Vec2 tweezersOn(int k) const {
        return level->tweezersFingerFor(level->tweezersDirt(k)->position());
    }
    // The same with the tweezers.
    void pick(std::initializer_list<int> pieces, bool lift = true) {
        tipOver(level->tweezersIcon, &L4::tweezersFingerFor, &L4::tweezersDirt, pieces, lift);
    }
    void finishTweezers() {
        pick({1, 2, 3, 4, 5, 6});
        h.advance(1.0);
        tapClose();
    }

    // ---- stage 5 ------------------------------------------------------------------------------
    // Touches the drier (the throat close-up opens at once).
    void takeDrier() {
        h.touchBegan(level->drierIcon->position());
        h.step();
    }
    // With the drier in the hand, chases germ k with the air until it is blown at (at most
    // `frames` moves); true if it was.
    bool chase(int k, int frames = 120) {
        for (int i = 0; i < frames && level->germBlown[k - 1] != 1; ++i) {
            h.touchMoved(level->drierFingerFor(level->germ(k)->position()));
            h.step();
        }
        return level->germBlown[k - 1] == 1;
    }
    void blowAll(bool lift = true) {
        takeDrier();
        for (int k = 1; k <= 5; ++k) chase(k);
        if (lift) h.touchEnded(at({384, 400}));
    }
    void finishDrier() {
        blowAll();
        h.advance(1.0);
        tapClose();
    }

    // ---- a tool's tip from the panel onto the pig, then over pieces ---------------------------
    using FingerFor = engine::Vec2 (L4::*)(engine::Vec2) const;
    using PieceOf = engine::Sprite* (L4::*)(int) const;
    void tipOver(engine::Sprite* icon, FingerFor fingerFor, PieceOf piece,
                 std::initializer_list<int> pieces, bool lift) {
        std::vector<engine::Vec2> path{icon->position(), (level->*fingerFor)(pig())};
        for (int k : pieces) path.push_back((level->*fingerFor)((level->*piece)(k)->position()));
        dragAlong(path, 8, lift);
    }

    // ---- what a test reads --------------------------------------------------------------------
    // The star bursts of `file` the level has added so far, in the order they were made.
    std::vector<engine::Emitter*> bursts(const std::string& file) const {
        std::vector<engine::Emitter*> found;
        for (const auto& child : level->children()) {
            auto* e = dynamic_cast<engine::Emitter*>(child.get());
            if (e && e != level->airEmitter && e->fileName() == file) found.push_back(e);
        }
        return found;
    }

    // ---- whole stages up to a point -----------------------------------------------------------
    void playToMagnet() { finishGel(); }
    void playToRemover() {
        finishGel();
        finishMagnet();
    }
    void playToTweezers() {
        playToRemover();
        finishRemover();
    }
    void playToDrier() {
        playToTweezers();
        finishTweezers();
    }
};

}  // namespace test
