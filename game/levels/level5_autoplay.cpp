// The autoplay steps of Level 5: a child treating the owl from its first frame to the complete
// popup, through the real touch path.
//
// Every aim is read from the level at the moment the step runs (where a tool's tip must go for
// the sprites on this frame size), so the same script plays on any device.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/autoplay.hpp"
#include "game/levels/autoplay_steps.hpp"
#include "game/levels/level5.hpp"

namespace game {

namespace {

using engine::Vec2;
using L5 = LevelScreen5;
using autoplay::rubAround;
using autoplay::Stroke;
using autoplay::through;

constexpr autoplay::Steps<L5> steps;

// More moves than a drop, a dirt patch or a spot needs (83 or 85), so each one is finished.
constexpr int kRubs = 90;

// The finger that is still down lifts where it is.
void lift(Autoplay& play, std::string what, std::function<Vec2(L5&)> where) {
    steps.stroke(
        play, std::move(what), [where](L5& l) { return std::vector<Vec2>{where(l)}; },
        Stroke{false, true});
}

// From `from`, to each finger spot in turn, rubbing there.
std::vector<Vec2> rubEach(Vec2 from, const std::vector<Vec2>& spots, int rubs) {
    std::vector<Vec2> points{from};
    for (Vec2 spot : spots) {
        for (Vec2 p : through({points.back(), spot}, 12)) points.push_back(p);
        for (Vec2 p : rubAround(spot, rubs, 3.0f)) points.push_back(p);
    }
    return points;
}

void playDrops(Autoplay& play) {
    steps.stroke(
        play, "the dropper held over the left eye, then over the right eye",
        [](L5& l) {
            return rubEach(l.dropperIcon->position(),
                           {l.dropperFingerFor(l.dropLeft), l.dropperFingerFor(l.dropRight)},
                           kRubs);
        },
        Stroke{true, false});
    steps.waitFor(play, "both drops full",
                  [](L5& l) { return l.leftDropDone == 1 && l.rightDropDone == 1; });
    play.screenshot("level5_drops_full");
    lift(play, "the dropper put down", [](L5& l) { return l.dropperFingerFor(l.dropRight); });
    steps.waitFor(play, "the drops to melt into clean eyes and the sponge to pulse",
                  [](L5& l) { return l.spongeStage && l.cleanEyes->opacity() == 255; });
    play.screenshot("level5_clean_eyes");
}

void playSponge(Autoplay& play) {
    steps.stroke(play, "the sponge rubbed over the dirt beside each eye", [](L5& l) {
        return rubEach(l.spongeIcon->position(),
                       {l.eyeDirtLeft->position(), l.eyeDirtRight->position()}, kRubs);
    });
    steps.waitFor(play, "both eyes wiped and the laser to pulse", [](L5& l) {
        return l.leftEyeClean == 1 && l.rightEyeClean == 1 && l.laserStage;
    });
    steps.waitFor(play, "the sparkle over the right eye",
                  [](L5& l) { return autoplay::starsInTheAir(l); });
    play.wait(0.2, "the sparkle to spread");
    play.screenshot("level5_sponge_done");
    // A child watches the stars before reaching for the laser, whose close-up lies under them.
    steps.waitFor(play, "the sparkle over the right eye to end",
                  [](L5& l) { return !autoplay::starsInTheAir(l); });
}

void playLaser(Autoplay& play) {
    steps.stroke(
        play, "the laser picked up and brought to the first spot",
        [](L5& l) {
            return through({l.laserIcon->position(), l.laserFingerFor(l.eyeSpot1)}, 12);
        },
        Stroke{true, false});
    play.screenshot("level5_laser_spots");
    steps.stroke(
        play, "the laser's beam rubbed over the five spots",
        [](L5& l) {
            std::vector<Vec2> spots;
            for (int k = 1; k <= 5; ++k) spots.push_back(l.laserFingerFor(l.eyeSpot(k)));
            return rubEach(l.laserFingerFor(l.eyeSpot1), spots, kRubs);
        },
        Stroke{false, false});
    steps.waitFor(play, "the stars over the eye", [](L5& l) { return autoplay::starsInTheAir(l); });
    play.wait(0.25, "the stars to spread");
    play.screenshot("level5_laser_cleared");
    lift(play, "the laser put down", [](L5& l) { return l.laserFingerFor(l.eyeSpot5); });
    steps.waitFor(play, "the close button to light up", [](L5& l) { return l.eyeCloseArmed; });
    steps.tapOn(play, "the eye close-up's close button tapped",
                [](L5& l) { return l.eyePopupClose->position(); });
    steps.waitFor(play, "the owl's new eyes and the tweezers to pulse", [](L5& l) {
        return l.tweezersStage && l.newEyes->isVisible() && !l.eyePopupBack->isVisible();
    });
    play.screenshot("level5_new_eyes");
}

void playTweezers(Autoplay& play) {
    steps.stroke(play, "the tweezers' tip brought onto each of the three pieces", [](L5& l) {
        std::vector<Vec2> waypoints{l.tweezersIcon->position()};
        for (int k = 1; k <= 3; ++k) waypoints.push_back(l.tweezersFingerFor(l.debris(k)));
        return through(waypoints, 16);
    });
    steps.waitFor(play, "the three pieces picked and the drier to pulse", [](L5& l) {
        return l.debrisPicked[0] == 1 && l.debrisPicked[1] == 1 && l.debrisPicked[2] == 1 &&
               l.drierStage;
    });
    play.screenshot("level5_pieces_falling");
}

void playDrier(Autoplay& play) {
    steps.stroke(play, "the drier's air blown over the six patches", [](L5& l) {
        std::vector<Vec2> waypoints{l.drierIcon->position()};
        for (int k = 1; k <= 6; ++k) waypoints.push_back(l.drierFingerFor(l.bodyDirt(k)));
        // Then down off the owl, blowing at nothing, before the drier is put down.
        const Vec2 last = waypoints.back();
        waypoints.push_back({last.x, l.owl->position().y * 0.25f});
        return through(waypoints, 10);
    });
    steps.waitFor(play, "the six patches to fade away", [](L5& l) {
        for (int k = 1; k <= 6; ++k)
            if (l.bodyDirt(k)->opacity() != 0) return false;
        return true;
    });
    play.screenshot("level5_patches_blown");
}

}  // namespace

void appendLevel5Script(Autoplay& play) {
    steps.waitForFirstFrame(play);
    play.screenshot("level5_start");
    playDrops(play);
    playSponge(play);
    playLaser(play);
    playTweezers(play);
    playDrier(play);
    steps.waitForComplete(play);
    play.screenshot("level5_complete");
}

}  // namespace game
