// The autoplay steps of Level 5: a child treating the owl from its first frame to the complete
// popup, through the real touch path.
//
// Every aim is read from the level at the moment the step runs (where a tool's tip must go for
// the sprites on this frame size), so the same script plays on any device.
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "game/autoplay.hpp"
#include "game/levels/autoplay_steps.hpp"
#include "game/levels/level5.hpp"

namespace game {

namespace {

using engine::Vec2;
using L5 = LevelScreen5;
using autoplay::Stroke;
using autoplay::through;

// More moves than a drop, a dirt patch or a spot needs (83 or 85), so each one is finished.
constexpr int kRubs = 90;

// The finger that is still down lifts where it is.
void lift(Autoplay& play, std::string what, std::function<Vec2(L5&)> where) {
    autoplay::stroke<L5>(
        play, std::move(what), [where](L5& l) { return std::vector<Vec2>{where(l)}; },
        Stroke{false, true});
}

// `rubs` points jittering around one spot (a finger rubbing in place).
std::vector<Vec2> rubAround(Vec2 spot, int rubs) {
    std::vector<Vec2> points;
    for (int i = 0; i < rubs; ++i) {
        const float d = (i % 2) ? 3.0f : -3.0f;
        points.push_back(spot + Vec2{d, -d});
    }
    return points;
}

// From `from`, to each finger spot in turn, rubbing there.
std::vector<Vec2> rubEach(Vec2 from, const std::vector<Vec2>& spots, int rubs) {
    std::vector<Vec2> points{from};
    for (Vec2 spot : spots) {
        for (Vec2 p : through({points.back(), spot}, 12)) points.push_back(p);
        for (Vec2 p : rubAround(spot, rubs)) points.push_back(p);
    }
    return points;
}

void playDrops(Autoplay& play) {
    autoplay::stroke<L5>(
        play, "the dropper held over the left eye, then over the right eye",
        [](L5& l) {
            return rubEach(l.dropperIcon->position(),
                           {l.dropperFingerFor(l.dropLeft), l.dropperFingerFor(l.dropRight)},
                           kRubs);
        },
        Stroke{true, false});
    autoplay::waitFor<L5>(play, "both drops full",
                          [](L5& l) { return l.leftDropDone == 1 && l.rightDropDone == 1; });
    play.screenshot("level5_drops_full");
    lift(play, "the dropper put down", [](L5& l) { return l.dropperFingerFor(l.dropRight); });
    autoplay::waitFor<L5>(play, "the drops to melt into clean eyes and the sponge to pulse",
                          [](L5& l) { return l.spongeStage && l.cleanEyes->opacity() == 255; });
    play.screenshot("level5_clean_eyes");
}

void playSponge(Autoplay& play) {
    autoplay::stroke<L5>(play, "the sponge rubbed over the dirt beside each eye", [](L5& l) {
        return rubEach(l.spongeIcon->position(),
                       {l.eyeDirtLeft->position(), l.eyeDirtRight->position()}, kRubs);
    });
    autoplay::waitFor<L5>(play, "both eyes wiped and the laser to pulse", [](L5& l) {
        return l.leftEyeClean == 1 && l.rightEyeClean == 1 && l.laserStage;
    });
    play.wait(1.0, "the sparkle over the right eye");
    play.screenshot("level5_sponge_done");
}

void playLaser(Autoplay& play) {
    autoplay::stroke<L5>(
        play, "the laser picked up and brought to the first spot",
        [](L5& l) {
            return through({l.laserIcon->position(), l.laserFingerFor(l.eyeSpot1)}, 12);
        },
        Stroke{true, false});
    play.screenshot("level5_laser_spots");
    autoplay::stroke<L5>(
        play, "the laser's beam rubbed over the five spots",
        [](L5& l) {
            std::vector<Vec2> spots;
            for (int k = 1; k <= 5; ++k) spots.push_back(l.laserFingerFor(l.eyeSpot(k)));
            return rubEach(l.laserFingerFor(l.eyeSpot1), spots, kRubs);
        },
        Stroke{false, false});
    play.wait(1.0, "the stars over the eye");
    play.screenshot("level5_laser_cleared");
    lift(play, "the laser put down", [](L5& l) { return l.laserFingerFor(l.eyeSpot5); });
    autoplay::waitFor<L5>(play, "the close button to light up",
                          [](L5& l) { return l.eyeCloseArmed; });
    autoplay::tapOn<L5>(play, "the eye close-up's close button tapped",
                        [](L5& l) { return l.eyePopupClose->position(); });
    autoplay::waitFor<L5>(play, "the owl's new eyes and the tweezers to pulse", [](L5& l) {
        return l.tweezersStage && l.newEyes->isVisible() && !l.eyePopupBack->isVisible();
    });
    play.screenshot("level5_new_eyes");
}

void playTweezers(Autoplay& play) {
    autoplay::stroke<L5>(play, "the tweezers' tip brought onto each of the three pieces",
                         [](L5& l) {
                             std::vector<Vec2> waypoints{l.tweezersIcon->position()};
                             for (int k = 1; k <= 3; ++k)
                                 waypoints.push_back(l.tweezersFingerFor(l.debris(k)));
                             return through(waypoints, 16);
                         });
    autoplay::waitFor<L5>(play, "the three pieces picked and the drier to pulse", [](L5& l) {
        return l.debrisPicked[0] == 1 && l.debrisPicked[1] == 1 && l.debrisPicked[2] == 1 &&
               l.drierStage;
    });
    play.screenshot("level5_pieces_falling");
}

void playDrier(Autoplay& play) {
    autoplay::stroke<L5>(play, "the drier's air blown over the six patches", [](L5& l) {
        std::vector<Vec2> waypoints{l.drierIcon->position()};
        for (int k = 1; k <= 6; ++k) waypoints.push_back(l.drierFingerFor(l.bodyDirt(k)));
        return through(waypoints, 10);
    });
    play.wait(0.9, "the patches to fade away");
    play.screenshot("level5_patches_blown");
}

}  // namespace

void appendLevel5Script(Autoplay& play) {
    play.waitUntil("its first frame on screen", [] {
        return autoplay::currentLevel<L5>() != nullptr && !engine::director().isFading();
    });
    play.wait(0.5, "the settings column to fold");
    play.screenshot("level5_start");
    playDrops(play);
    playSponge(play);
    playLaser(play);
    playTweezers(play);
    playDrier(play);
    autoplay::waitFor<L5>(
        play, "its complete popup to show", [](L5& l) { return l.isCompleted(); }, 5.0);
    play.screenshot("level5_complete");
}

}  // namespace game
