// Level 2 on the headless harness (the shared level driver), with the moves a child makes at each
// stage. Every helper aims at where the sprites are at that moment, so the same helpers play the
// level on any frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/scheduler.hpp"
#include "game/levels/level2.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"
#include "support/level_driver.hpp"

namespace test {

inline void expectNear(engine::Vec2 a, engine::Vec2 b, float tolerance = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

class Level2 : public LevelDriver<game::LevelScreen2> {
  public:
    using L2 = game::LevelScreen2;

    explicit Level2(engine::Size framePx = {768, 1024}) : LevelDriver(framePx) {}

    // Down on a tool's icon, and a frame passes.
    void pickUp(const engine::Node* icon) {
        h.touchBegan(icon->position());
        h.step();
    }
    // `n` moves at one spot with the finger already down, no frame between them.
    void moves(engine::Vec2 spot, int n) {
        for (int i = 0; i < n; ++i) h.touchMoved(spot);
    }

    // Down on `icon`, `steps` moves to `to`, then `rubs` small moves around `to`; up unless told.
    void pickUpAndRub(const engine::Node* icon, engine::Vec2 to, int rubs, bool lift = true,
                      int steps = 10) {
        dragAlong({icon->position(), to}, steps, false);
        rub(to, rubs);
        if (lift) h.touchEnded(to);
    }
    // `rubs` moves one design unit either side of `spot`, with the finger already down.
    void rub(engine::Vec2 spot, int rubs) {
        for (int i = 0; i < rubs; ++i) {
            const float d = (i % 2) ? 1.0f : -1.0f;
            h.touchMoved(spot + at({d, 0}));
            h.step();
        }
    }
    // Down on `icon`, then through each finger point in turn (`steps` moves per leg); up unless
    // told otherwise.
    void dragThrough(const engine::Node* icon, const std::vector<engine::Vec2>& points,
                     bool lift = true, int steps = 10) {
        std::vector<engine::Vec2> path{icon->position()};
        path.insert(path.end(), points.begin(), points.end());
        dragAlong(path, steps, lift);
    }

    // ---- stages 1 and 2
    // --------------------------------------------------------------------------
    void openMouth() {
        h.tap(level->lionClosedFace->position());
        h.step();
    }
    // Finger spots where the tartar brush's tip covers both lower or both upper spots.
    engine::Vec2 lowerTartarSpot() const {
        return fingerAtTip(L2::kTartarBrushCode, L2::kLowerTartarAim);
    }
    engine::Vec2 upperTartarSpot() const {
        return fingerAtTip(L2::kTartarBrushCode, L2::kUpperTartarAim);
    }
    void brushTartar() {
        pickUpAndRub(level->tartarBrushIcon, lowerTartarSpot(), 85, false);
        rubTowards(upperTartarSpot(), 85);
        h.touchEnded(upperTartarSpot());
    }
    // With the finger down: a stroke to `spot`, then `rubs` moves around it.
    void rubTowards(engine::Vec2 spot, int rubs) {
        const engine::Vec2 from = level->touchPoint;
        for (int i = 1; i <= 10; ++i) {
            h.touchMoved(from + (spot - from) * (float(i) / 10.0f));
            h.step();
        }
        rub(spot, rubs);
    }

    // ---- stage 3
    // -----------------------------------------------------------------------------------
    engine::Vec2 foodFinger(int entry) const {
        return level->fingerFor(L2::kFoodRemoverCode, level->foodBit(entry));
    }
    void removeFood() {
        dragThrough(level->foodRemoverIcon, {foodFinger(0), foodFinger(1), foodFinger(2)});
    }

    // ---- stages 4 and 5
    // ----------------------------------------------------------------------------
    engine::Vec2 forcepsFinger(int entry) const {
        return level->fingerFor(L2::kForcepsCode, level->badTooth(entry));
    }
    void pullTeeth() { dragThrough(level->forcepsIcon, {forcepsFinger(0), forcepsFinger(1)}); }
    void placeNewTeeth() {
        h.tap(level->spareUpTooth->position());
        h.step();
        h.tap(level->spareDownTooth->position());
        h.advance(1.0);
    }

    // ---- stage 6
    // -----------------------------------------------------------------------------------
    engine::Vec2 fillingFinger(int n) const {
        return level->fingerFor(L2::kFillingCode1, level->cavity(n));
    }
    void fill(int n) {
        dragThrough(level->fillingToolIcon, {fillingFinger(n)});
        h.advance(2.0);
    }

    // ---- stage 7
    // ----------------------------------------------------------------------------------- Finger
    // spots where the whitening brush covers the lower left, the lower right and the upper stains.
    engine::Vec2 lowerLeftStains() const {
        return fingerAtTip(L2::kWhiteningBrushCode, L2::kLowerLeftStainsAim);
    }
    engine::Vec2 lowerRightStains() const {
        return fingerAtTip(L2::kWhiteningBrushCode, L2::kLowerRightStainsAim);
    }
    engine::Vec2 upperStain() const {
        return fingerAtTip(L2::kWhiteningBrushCode, L2::kUpperStainAim);
    }
    void whiten(bool lift = true) {
        pickUpAndRub(level->whiteningBrushIcon, lowerLeftStains(), 85, false);
        rubTowards(lowerRightStains(), 85);
        rubTowards(upperStain(), 85);
        if (lift) h.touchEnded(upperStain());
    }

    // ---- whole stages up to a point ------------------------------------------------------------
    void playToFood() {
        openMouth();
        brushTartar();
    }
    void playToForceps() {
        playToFood();
        removeFood();
    }
    void playToPlate() {
        playToForceps();
        pullTeeth();
    }
    void playToFilling() {
        playToPlate();
        placeNewTeeth();
    }
    void playToWhitening() {
        playToFilling();
        fill(1);
        fill(2);
    }

    // ---- what a test reads ----------------------------------------------------------------------
    // What a second brings of the sparkle bursts: bells rung, star emitters made, and where the
    // newest emitter stands (with its z).
    struct Bursts {
        size_t bells = 0;
        int stars = 0;
        engine::Vec2 lastAt{};
        int lastZ = 0;
    };
    Bursts burstsInASecond() {
        const int stars = emitters("Clean Stars.plist");
        const size_t from = callCount();
        h.advance(1.0);
        const auto& last = level->children().back();
        return {played("Bell.mp3", from), emitters("Clean Stars.plist") - stars, last->position(),
                last->localZOrder()};
    }

    // The emitters of `file` on the layer.
    int emitters(const char* file) const {
        int n = 0;
        for (const auto& c : level->children()) {
            auto* e = dynamic_cast<engine::Emitter*>(c.get());
            if (e && e->fileName() == file) ++n;
        }
        return n;
    }

    // The finger for a tool whose tip (probe or hand) is to sit at the design point `tip`.
    engine::Vec2 fingerAtTip(int toolCode, engine::Vec2 tip) const {
        return level->fingerFor(toolCode, at(tip));
    }
};

}  // namespace test
