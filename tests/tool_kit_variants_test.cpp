// The tool kit's variants on a small level shaped like the later ones: a shower that loops its
// sound and carries a spray emitter, raised over a close-up while held; tweezers whose pulse goes
// on while held and whose tip picks three pieces, each with its own hint arrow; a close-up that
// opens at the move and closes at the tap; and pulses that replace each other instead of piling
// up. Everything is driven through real touches where a child would touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pictures.hpp"
#include "game/levels/level_frame.hpp"
#include "game/levels/tool_kit.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"
#include "support/harness.hpp"

namespace {

using engine::Vec2;
namespace kit = game::kit;

// Touches sent through the harness reach a small level whose began, moved and ended handlers call
// the kit, and the tests then read what changed. The handlers share activeTool, piecePicked,
// closeArmed and popupShown, which the kit's functions receive as arguments, so a gesture has to
// run in order: began picks a tool up, moved carries it and lets it act, ended puts it down. A
// cancelled touch skips the last part and leaves the tool in the hand, which the hand-over tests
// build on. Each fixture starts a fresh level, so counters and picked pieces begin at zero.
constexpr int kShowerCode = 13;
constexpr int kTweezersCode = 11;

const kit::ToolSpec kShower{.name = "shower",
                            .panel = {100, 700},
                            .hand = kit::designUnits(-30, 35),
                            .carriedZ = 500,
                            .companion = kit::designUnits(-80, 68),
                            .companionZ = 550};
// The probe is the tip that picks pieces, placed apart from the hand picture. With pickUpStopsIcon
// off, the icon's running action survives the pick-up, which the pulse-while-held test counts.
const kit::ToolSpec kTweezers{.name = "tweezers",
                              .panel = {100, 300},
                              .hand = kit::crossedUnits(1, 1),
                              .probe = kit::crossedUnits(-60, 50),
                              .carriedZ = 100,
                              .pickUpStopsIcon = false};

class VariantsLevel : public game::LevelFrame {
  public:
    VariantsLevel() : LevelFrame(game::LevelTraits::forLevel(3)) {}

    engine::Sprite* showerIcon = nullptr;
    engine::Sprite* showerHand = nullptr;
    engine::Emitter* showerSpray = nullptr;
    engine::Sprite* tweezersIcon = nullptr;
    engine::Sprite* tweezersHand = nullptr;
    engine::Sprite* tweezersProbe = nullptr;
    // pieces, arrows and piecePicked share one index: arrow k belongs to piece k, and
    // piecePicked[k] turns 1 once the tip has touched it.
    engine::Sprite* pieces[3] = {};
    engine::Sprite* arrows[3] = {};
    engine::Sprite* popupBack = nullptr;
    engine::Sprite* popupClose = nullptr;

    // Zero means an empty hand; otherwise it holds the code of the tool being carried. It can stay
    // set between touches after a cancel.
    int activeTool = 0;
    int piecePicked[3] = {};
    int popupShown = 0;
    bool closeArmed = false;
    // Counts of calls, not of states: opening a close-up that is already open still adds one, so
    // the tests can see repeated opening.
    int opened = 0;
    int closed = 0;
    // The id and the flag below travel together: the start call and the stop call both take the
    // pair, so one loop is started and that same loop is stopped.
    engine::EffectId showerSoundId = 0;
    int showerSoundOn = 0;

    void PopupOpen() {
        ++opened;
        kit::openCloseUp(*this, {popupBack, popupClose});
    }
    void PopupClose() {
        ++closed;
        kit::closeCloseUp(*this, {popupBack, popupClose});
        // Dimming comes after the close-up is closed, so the button ends at kCloseDim, the opacity
        // the tap test checks.
        kit::dimClose(popupClose);
    }

    // The description is put together anew at each call from the current pointers, so it is of use
    // only once buildContent has filled them. The null in the fourth place says that the shower
    // has no probe.
    kit::Tool shower() const { return {&kShower, showerIcon, showerHand, nullptr, showerSpray}; }
    kit::Tool tweezers() const {
        return {&kTweezers, tweezersIcon, tweezersHand, tweezersProbe, nullptr};
    }

  protected:
    void initLevelState() override {}
    void buildContent() override {
        const kit::Scaling s = scaling();
        showerIcon = kit::addScaled(this, s, "kv_icon.png", kShower.panel, 52);
        showerHand = kit::addScaled(this, s, "kv_hand.png", kShower.panel, 52, true);
        showerSpray = kit::addParkedEmitter(this, "Clean Stars.plist", 51, s.sx);
        tweezersIcon = kit::addScaled(this, s, "kv_icon.png", kTweezers.panel, 52);
        tweezersHand = kit::addScaled(this, s, "kv_hand.png", kTweezers.panel, 52, true);
        tweezersProbe = kit::addProbe(this, s, "kv_dot.png");
        // The pieces stand 100 apart while a piece is 40 wide and the tip's picture 10, so a tip
        // centred on one piece stays well clear of its neighbours. The hint test needs this to
        // take the middle piece alone.
        const Vec2 at[3] = {{400, 300}, {500, 300}, {600, 300}};
        for (int k = 0; k < 3; ++k) {
            pieces[k] = kit::addScaled(this, s, "kv_piece.png", at[k], 20);
            arrows[k] = kit::addScaled(this, s, "kv_dot.png", at[k] + Vec2{0, 60}, 30, true);
            // The arrow swings between 70 and 60 above its piece. This action keeps setting the
            // position, so parking an arrow for good has to end it as well as move the arrow.
            kit::bob(arrows[k], s, at[k] + Vec2{0, 70}, at[k] + Vec2{0, 60});
        }
        // The close-up lies at 101 and its button at 102, above the tools at 52. A held shower is
        // raised to 500 and so passes over both.
        popupBack = kit::addScaled(this, s, "kv_piece.png", {400, 700}, 101, true);
        popupClose = kit::addCloseButton(this, s, {623, 698}, 102);
    }
    void levelTouchBegan() override {
        // activeTool may still hold a code here, left by a cancelled touch. Both tools are offered
        // the touch even so, because that is how a new pick-up gets the old tool put down.
        kit::pickUpAt(*this, shower(), nullptr, activeTool, kShowerCode);
        // Hints appear only in the touch that picks the tweezers up, and piecePicked keeps the
        // arrows of taken pieces out.
        if (kit::pickUpAt(*this, tweezers(), nullptr, activeTool, kTweezersCode))
            kit::showUndoneHints({arrows[0], arrows[1], arrows[2]}, piecePicked);
        // Only an armed button listens. The close callback runs within this same touch, so no time
        // has to pass before the close-up is gone.
        if (closeArmed) kit::tapCloseNow(*this, popupClose, &VariantsLevel::PopupClose, closeArmed);
    }
    void levelTouchMoved() override {
        const kit::Scaling s = scaling();
        if (activeTool == kShowerCode) {
            kit::followFinger(shower(), touchPoint, s);
            // This runs at every move of the drag. The flag makes the later calls leave the loop
            // that already sounds alone.
            kit::startLoopOnce(*this, "Shower.mp3", showerSoundOn, showerSoundId);
            // Nothing here guards against a close-up that is already open, so PopupOpen runs again
            // at each move in which the hand touches the button.
            kit::reachToOpenNow(*this, showerHand, popupClose, nullptr, &VariantsLevel::PopupOpen,
                                popupShown);
            // Every move over the button while it is armed asks for its pulse again.
            if (kit::allDone(piecePicked)) kit::armClose(popupClose, closeArmed, s);
        }
        if (activeTool == kTweezersCode) {
            // The tools are moved before the pieces are tested, so the tip is compared at the
            // place of this move and not of the one before.
            kit::followFinger(tweezers(), touchPoint, s);
            for (int k = 0; k < 3; ++k) {
                if (!kit::touches(tweezersProbe, pieces[k])) continue;
                kit::parkHintForGood(arrows[k]);
                // Each piece has its own landing column: x is 300, 400 or 500 for k = 0, 1, 2, all
                // at y = -500, below the screen.
                kit::fallTo(pieces[k], s, {300.0f + 100 * k, -500}, 1.5f);
                piecePicked[k] = 1;
            }
        }
    }
    void levelTouchEnded() override {
        if (activeTool == kShowerCode) {
            // The false says that the shower's work is not finished, so its icon comes back to the
            // panel and pulses, however often it has been used.
            kit::letGo(shower(), nullptr, false, scaling(), activeTool);
            kit::stopLoopIfOn(*this, showerSoundOn, showerSoundId);
        }
        if (activeTool == kTweezersCode) {
            // All three arrows are hidden, taken or not; the next pick-up shows again those whose
            // pieces remain.
            kit::setShown({arrows[0], arrows[1], arrows[2]}, false);
            // The tweezers count as finished only when every entry of piecePicked is set, so with
            // one or two pieces taken they are still put back for another go.
            kit::letGo(tweezers(), nullptr, kit::allDone(piecePicked), scaling(), activeTool);
        }
    }
    std::unique_ptr<engine::Scene> makeSameLevel() const override {
        return game::makeScreenScene<VariantsLevel>();
    }
};

struct Variants {
    explicit Variants(engine::Size px = {768, 1024}) : h(px) {
        auto& pictures = engine::pictures();
        // The sizes are registered before the level is made, so its sprites and the touch tests
        // between them have these measures to work with.
        pictures.setSize("kv_icon.png", {100, 100});
        pictures.setSize("kv_hand.png", {60, 40});
        pictures.setSize("kv_dot.png", {10, 10});
        pictures.setSize("kv_piece.png", {40, 40});
        h.run(game::makeScreenScene<VariantsLevel>());
        level = h.screen<VariantsLevel>();
        s = level->scaling();
    }
    // Where the finger must be for the tweezers' tip to sit on `target`.
    Vec2 fingerForTip(const engine::Node* target) const {
        // The tip sits at the finger plus the probe offset, so the offset is taken away here. Were
        // the offset (-60, 50), a piece at (500, 300) would need the finger at (560, 250).
        return target->position() - kit::offsetOf(s, kTweezers.probe);
    }
    size_t loopsOf(const std::string& file) {
        size_t n = 0;
        // Adds one for each sounding loop of that name, so a loop started twice gives 2 and not
        // just "yes".
        for (const std::string& f : h.audio().loopsSounding()) n += f == file;
        return n;
    }
    test::Harness h;
    VariantsLevel* level = nullptr;
    kit::Scaling s;
};

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST(ToolKitHandOver, ACancelledDragOfALoopingToolIsPutDownWhenAnotherToolIsPickedUp) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music);
        Variants v;
        game::MUSIC = music;
        VariantsLevel* l = v.level;
        v.h.touchBegan(l->showerIcon->position());
        v.h.touchMoved({400, 500});
        // With MUSIC at 0 no loop may sound even during the drag, yet the putting down below must
        // still leave the flag at 0.
        EXPECT_EQ(v.loopsOf("Shower.mp3"), music == 1 ? 1u : 0u);
        v.h.touchCancelled({400, 500});
        EXPECT_TRUE(v.h.logged("touch cancelled"));
        EXPECT_EQ(l->activeTool, kShowerCode) << "a cancelled touch leaves the shower in the hand";

        // The next touch picks up the tweezers: the shower is put down first.
        v.h.touchBegan(l->tweezersIcon->position());
        EXPECT_EQ(l->activeTool, kTweezersCode);
        EXPECT_EQ(v.loopsOf("Shower.mp3"), 0u) << "the shower's loop stops";
        EXPECT_EQ(l->showerSoundOn, 0);
        EXPECT_FALSE(l->showerHand->isVisible());
        EXPECT_TRUE(l->showerIcon->isVisible());
        expectNear(l->showerSpray->position(), kit::kParkedEmitter);
        v.h.touchMoved({300, 500});
        EXPECT_TRUE(l->tweezersHand->isVisible());
        EXPECT_FALSE(l->showerHand->isVisible()) << "one hand shows";
        v.h.touchEnded({300, 500});
        EXPECT_EQ(l->activeTool, 0);
    }
    // MUSIC is global and would otherwise stay 0 for later tests. Failed EXPECTs do not leave the
    // function, so this line is still reached.
    game::MUSIC = 1;
}

TEST(ToolKitHandOver, PickingUpTheSameToolAgainAfterACancelKeepsOneLoop) {
    Variants v;
    VariantsLevel* l = v.level;
    v.h.touchBegan(l->showerIcon->position());
    v.h.touchMoved({400, 500});
    v.h.touchCancelled({400, 500});
    v.h.touchBegan(l->showerIcon->position());
    v.h.touchMoved({420, 500});
    // A second start would give 2 here, and with only one id kept, the first loop could no longer
    // be stopped at the end of the touch.
    EXPECT_EQ(v.loopsOf("Shower.mp3"), 1u);
    v.h.touchEnded({420, 500});
    EXPECT_EQ(v.loopsOf("Shower.mp3"), 0u);
}

TEST(ToolKitCarry, DesignOffsetsRaisedZAndACompanionThatParksWhenPutDown) {
    // One screen is 3:4 and the other 9:16, so an offset scaled by the wrong factor shows up on
    // the second.
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 1920}}) {
        Variants v(px);
        VariantsLevel* l = v.level;
        const Vec2 finger{400, 500};
        v.h.touchBegan(l->showerIcon->position());
        v.h.touchMoved(finger);
        expectNear(l->showerHand->position(), finger + v.s.at({-30, 35}));
        expectNear(l->showerSpray->position(), finger + v.s.at({-80, 68}));
        EXPECT_EQ(l->showerHand->localZOrder(), 500) << "raised over the close-ups";
        EXPECT_EQ(l->showerSpray->localZOrder(), 550);
        v.h.touchEnded(finger);
        EXPECT_FALSE(l->showerHand->isVisible());
        expectNear(l->showerSpray->position(), kit::kParkedEmitter);
        expectNear(l->showerIcon->position(), v.s.at(kShower.panel));
        EXPECT_EQ(l->showerIcon->runningActionCount(), 1u) << "it pulses again";
    }
}

TEST(ToolKitCarry, AToolThatKeepsItsPulseWhileHeld) {
    Variants v;
    VariantsLevel* l = v.level;
    // The level starts no pulse of its own on the icon, so the test gives it one to be kept.
    kit::pulse(l->tweezersIcon, v.s);
    v.h.touchBegan(l->tweezersIcon->position());
    EXPECT_EQ(l->activeTool, kTweezersCode);
    EXPECT_EQ(l->tweezersIcon->runningActionCount(), 1u) << "its pulse goes on, unseen";
    v.h.touchMoved({300, 500});
    EXPECT_FALSE(l->tweezersIcon->isVisible());
    expectNear(l->tweezersHand->position(), Vec2{300, 500} + v.s.crossed({1, 1}));
    v.h.touchEnded({300, 500});
    // Putting the tool down asks for a pulse while the old one still runs; the new one must take
    // its place.
    EXPECT_EQ(l->tweezersIcon->runningActionCount(), 1u) << "one pulse, not two";
}

TEST(ToolKitHints, EachArrowShowsWhileItsPieceRemainsAndIsParkedForGoodOnceTaken) {
    Variants v;
    VariantsLevel* l = v.level;
    v.h.touchBegan(l->tweezersIcon->position());
    for (auto* arrow : l->arrows) EXPECT_TRUE(arrow->isVisible());
    v.h.touchMoved(v.fingerForTip(l->pieces[1]));
    EXPECT_EQ(l->piecePicked[1], 1);
    EXPECT_FALSE(l->arrows[1]->isVisible());
    v.h.touchEnded(v.fingerForTip(l->pieces[1]));
    for (auto* arrow : l->arrows) EXPECT_FALSE(arrow->isVisible()) << "put down hides them all";

    // Two seconds outlast the fall of 1.5, and give a bob that was still alive time to move the
    // arrow.
    v.h.advance(2.0);
    expectNear(l->arrows[1]->position(), kit::kParkedEmitter);
    EXPECT_EQ(l->arrows[1]->runningActionCount(), 0u) << "its bob cannot bring it back";
    expectNear(l->pieces[1]->position(), v.s.at({400, -500}));

    v.h.touchBegan(l->tweezersIcon->position());
    EXPECT_TRUE(l->arrows[0]->isVisible());
    EXPECT_FALSE(l->arrows[1]->isVisible()) << "a taken piece's arrow stays hidden";
    EXPECT_TRUE(l->arrows[2]->isVisible());
    v.h.touchEnded(l->tweezersIcon->position());
}

TEST(ToolKitFall, ItsOwnTargetAndDuration) {
    struct Case {
        float seconds;
        Vec2 to;
    };
    for (const Case& c :
         {Case{0.5f, {300, -500}}, Case{1.0f, {430, -500}}, Case{1.5f, {600, -300}}}) {
        Variants v({1080, 1920});
        engine::Sprite* piece = v.level->pieces[0];
        const Vec2 from = piece->position();
        kit::fallTo(piece, v.s, c.to, c.seconds);
        v.h.advance(c.seconds / 2);
        // Half the time should give half the way, so the fall is even. From 300 to -500 the middle
        // is -100 before scaling; the tolerance of 20 is for time moving in whole steps.
        EXPECT_NEAR(piece->position().y, (from.y + v.s.at(c.to).y) / 2, 20) << c.seconds;
        v.h.advance(c.seconds / 2 + 0.1);
        expectNear(piece->position(), v.s.at(c.to));
    }
    Variants v;
    kit::fallAway(v.level->pieces[2], v.s, 287);
    v.h.advance(0.5);
    expectNear(v.level->pieces[2]->position(), {287, -500});
}

TEST(ToolKitPulse, TheLargerPairGoesBetweenOnePointOneAndOnePointTwo) {
    Variants v({1080, 1920});
    engine::Sprite* piece = v.level->pieces[0];
    kit::pulse(piece, v.s, kit::kPulseLarge);
    // Each swing takes 0.3 s: up to 1.1, on to 1.2, then back to 1.1. Both axes are measured
    // against their own scale, which keeps a stretched picture in proportion.
    v.h.advance(0.3);
    EXPECT_NEAR(piece->scaleX(), 1.1f * v.s.sx, 1e-4);
    v.h.advance(0.3);
    EXPECT_NEAR(piece->scaleX(), 1.2f * v.s.sx, 1e-4);
    EXPECT_NEAR(piece->scaleY(), 1.2f * v.s.sy, 1e-4);
    v.h.advance(0.3);
    EXPECT_NEAR(piece->scaleY(), 1.1f * v.s.sy, 1e-4);
}

TEST(ToolKitPulse, AnArmedButtonDraggedOverKeepsOnePulseHoweverLongTheDrag) {
    Variants v;
    VariantsLevel* l = v.level;
    // With every piece marked as taken, allDone holds and each move over the button arms it.
    for (int& p : l->piecePicked) p = 1;
    v.h.touchBegan(l->showerIcon->position());
    for (int i = 0; i < 120; ++i) {
        // The offset runs from 0 to 4, so successive moves differ while the hand stays over the
        // button.
        v.h.touchMoved(l->popupClose->position() + Vec2{float(i % 5), 0});
        v.h.step();
    }
    EXPECT_TRUE(l->closeArmed);
    EXPECT_EQ(l->popupClose->runningActionCount(), 1u);
    v.h.advance(0.25);
    EXPECT_GT(l->popupClose->scaleX(), 1.05f) << "and it still pulses";
    v.h.touchEnded(l->popupClose->position());
    // Other actions of the node are not touched by a new pulse.
    l->popupClose->runAction(engine::moveTo(1.0f, {10, 10}));
    kit::pulse(l->popupClose, v.s);
    // The two are the move and a single pulse; three would mean that the earlier pulse was still
    // there.
    EXPECT_EQ(l->popupClose->runningActionCount(), 2u);
}

TEST(ToolKitCloseUp, OpenedAtTheMoveAndClosedAtTheTap) {
    Variants v;
    VariantsLevel* l = v.level;
    v.h.touchBegan(l->showerIcon->position());
    v.h.touchMoved(l->popupClose->position());
    EXPECT_EQ(l->opened, 1) << "no timer: open at the move itself";
    EXPECT_EQ(l->popupShown, 1);
    EXPECT_TRUE(l->popupBack->isVisible());
    EXPECT_FALSE(l->settingsItem->isEnabled()) << "the menu is locked";
    v.h.touchMoved(l->popupClose->position() + Vec2{2, 0});
    EXPECT_EQ(l->opened, 2) << "and again at every move that still touches";
    v.h.touchEnded(l->popupClose->position());

    // Sounds made by the drag are dropped, so the list at the end holds only what the taps caused.
    v.h.audio().clearCalls();
    v.h.tap(l->popupClose->position());
    // No piece has been taken, so the drag did not arm the button, and the test does it by hand
    // below.
    EXPECT_EQ(l->closed, 0) << "not armed yet";
    kit::armClose(l->popupClose, l->closeArmed, v.s);
    v.h.tap({100, 900});
    EXPECT_EQ(l->closed, 0) << "a tap beside it does nothing";
    v.h.tap(l->popupClose->position());
    EXPECT_EQ(l->closed, 1) << "closed in the tap, no timer";
    EXPECT_FALSE(l->closeArmed);
    EXPECT_FALSE(l->popupBack->isVisible());
    EXPECT_TRUE(l->settingsItem->isEnabled());
    EXPECT_EQ(l->popupClose->opacity(), kit::kCloseDim);
    // Three taps give one sound: those on the unarmed button and beside it stay silent.
    EXPECT_EQ(v.h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
}

}  // namespace
