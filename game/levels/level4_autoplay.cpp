// The autoplay steps of Level 4: a child playing the pig from its first frame to the complete
// popup, through the real touch path.
//
// Every aim is read from the level when the step runs (the pieces where they lie on this frame
// size, the germs where they wander now), so the same script plays on any device. The tools'
// tips are aimed, not their hands: the finger goes where the tip lands on the piece.
#include <string>
#include <vector>

#include "game/autoplay.hpp"
#include "game/levels/autoplay_steps.hpp"
#include "game/levels/level4.hpp"

namespace game {

namespace {

using engine::Vec2;
using L4 = LevelScreen4;
using autoplay::Stroke;
using autoplay::through;

constexpr autoplay::Steps<L4> steps;

// The middle of the gel layer: the pig's face, where the gel rubs and the tools' tips aim.
Vec2 pigFace(const L4& l) {
    return l.scaling().at({461, 352});
}

// A tool whose tip is brought from the panel onto the pig's face, which opens its close-up; the
// finger stays down.
using FingerFor = Vec2 (L4::*)(Vec2) const;
void tipOntoPig(Autoplay& play, const std::string& tool, engine::Sprite* L4::*icon,
                FingerFor fingerFor, engine::Sprite* L4::*popupBack, const std::string& shot) {
    steps.stroke(
        play, "the " + tool + "'s tip brought onto the pig",
        [=](L4& l) {
            return through({(l.*icon)->position(), (l.*fingerFor)(pigFace(l))}, 24);
        },
        Stroke{true, false});
    steps.waitFor(play, "the " + tool + " close-up to open",
                  [popupBack](L4& l) { return (l.*popupBack)->isVisible(); });
    play.screenshot(shot);
}

// A cleared close-up: its lit button (and the stars, where the close-up gives them), the
// screenshot, the tap that closes it and the next tool pulsing.
enum class Stars { None, Burst };
void closeCleared(Autoplay& play, const std::string& tool, bool L4::*armed,
                  engine::Sprite* L4::*button, const std::string& shot, bool L4::*nextStage,
                  Stars stars) {
    steps.waitFor(play, "the " + tool + " close-up's close button lit",
                  [armed](L4& l) { return l.*armed; });
    if (stars == Stars::Burst) {
        steps.waitFor(play, "the stars to burst", [](L4& l) { return autoplay::starsInTheAir(l); });
        play.wait(0.25, "the stars to spread");
    } else {
        play.wait(1.2, "the close button to pulse");
    }
    play.screenshot(shot);
    steps.waitFor(play, "the stars to end", [](L4& l) { return !autoplay::starsInTheAir(l); });
    steps.tapOn(play, "the " + tool + " close-up's close button tapped",
                [button](L4& l) { return (l.*button)->position(); });
    steps.waitFor(play, "the next tool after the " + tool + " to pulse",
                  [nextStage](L4& l) { return l.*nextStage; });
}

void playGel(Autoplay& play) {
    steps.stroke(
        play, "the gel picked up and rubbed over the pig's face",
        [](L4& l) {
            std::vector<Vec2> points = through({l.gelIcon->position(), pigFace(l)}, 16);
            for (int i = 0; i < 260; ++i) {
                const float d = (i % 2) ? 6.0f : -6.0f;
                points.push_back(pigFace(l) + Vec2{d, d * 0.5f});
            }
            return points;
        },
        Stroke{true, false});
    play.screenshot("level4_gel");
    steps.stroke(
        play, "the gel lifted", [](L4& l) { return std::vector<Vec2>{pigFace(l)}; },
        Stroke{false, true});
    steps.waitFor(play, "the gel's stars and the magnet pulsing",
                  [](L4& l) { return l.gelDone == 1 && l.magnetStage; });
    play.wait(0.25, "the stars to spread");
    play.screenshot("level4_gel_done");
}

void playMagnet(Autoplay& play) {
    steps.stroke(play, "the magnet dragged onto the pig", [](L4& l) {
        return through({l.magnetIcon->position(), pigFace(l)}, 24);
    });
    steps.waitFor(play, "the magnet close-up to open",
                  [](L4& l) { return l.magnetPopupBack->isVisible(); });
    play.wait(0.3, "the arrow to bob");
    play.screenshot("level4_magnet_open");
    for (int k = 1; k <= 5; ++k) {
        steps.tapOn(play, "magnet piece " + std::to_string(k) + " tapped",
                    [k](L4& l) { return l.magnetDirt(k)->position(); });
        play.wait(0.3, "the piece to shrink away");
    }
    closeCleared(play, "magnet", &L4::magnetCloseArmed, &L4::magnetPopupClose,
                 "level4_magnet_cleared", &L4::removerStage, Stars::None);
}

void playRemover(Autoplay& play) {
    tipOntoPig(play, "dirt remover", &L4::removerIcon, &L4::removerFingerFor, &L4::removerPopupBack,
               "level4_remover_open");
    steps.stroke(
        play, "the tip scraped over the nine pieces",
        [](L4& l) {
            std::vector<Vec2> waypoints{l.removerFingerFor(pigFace(l))};
            for (int k = 1; k <= 9; ++k)
                waypoints.push_back(l.removerFingerFor(l.removerDirt(k)->position()));
            return through(waypoints, 10);
        },
        Stroke{false, true});
    closeCleared(play, "dirt remover", &L4::removerCloseArmed, &L4::removerPopupClose,
                 "level4_remover_cleared", &L4::tweezersStage, Stars::Burst);
}

void playTweezers(Autoplay& play) {
    tipOntoPig(play, "tweezers", &L4::tweezersIcon, &L4::tweezersFingerFor, &L4::tweezersPopupBack,
               "level4_tweezers_open");
    // One piece at a time, each stroke planned when it starts (the row fills as pieces go).
    for (int k = 1; k <= 6; ++k) {
        steps.stroke(
            play, "tweezers piece " + std::to_string(k) + " picked",
            [k](L4& l) {
                return through({l.tweezersFingerFor(l.tweezersProbe->position()),
                                l.tweezersFingerFor(l.tweezersDirt(k)->position())},
                               12);
            },
            Stroke{false, k == 6});
    }
    closeCleared(play, "tweezers", &L4::tweezersCloseArmed, &L4::tweezersPopupClose,
                 "level4_tweezers_cleared", &L4::drierStage, Stars::Burst);
}

// With the drier in the hand, the finger follows each germ in turn, one move a frame, until the
// air has blown at all five.
void chaseGerms(Autoplay& play) {
    play.then("the drier's air chasing the five germs", [] {
        L4* l = autoplay::currentLevel<L4>();
        if (!l) return false;
        for (int k = 1; k <= 5; ++k) {
            if (l->germBlown[k - 1] == 1) continue;
            autoplay::fingerMove(l->drierFingerFor(l->germ(k)->position()));
            return false;
        }
        return true;
    });
}

void playDrier(Autoplay& play) {
    steps.tapOn(play, "the drier touched", [](L4& l) { return l.drierIcon->position(); });
    steps.waitFor(play, "the throat close-up to open",
                  [](L4& l) { return l.drierPopupBack->isVisible(); });
    play.wait(0.5, "the germs to wander");
    steps.stroke(
        play, "the drier picked up again over the throat",
        [](L4& l) {
            return through({l.drierIcon->position(), l.drierFingerFor(l.scaling().at({384, 420}))},
                           20);
        },
        Stroke{true, false});
    play.screenshot("level4_germs");
    chaseGerms(play);
    steps.stroke(
        play, "the drier lifted",
        [](L4& l) {
            return std::vector<Vec2>{l.drierFingerFor(l.scaling().at({384, 420}))};
        },
        Stroke{false, true});
    steps.waitFor(play, "the five germs blown away and the close button lit",
                  [](L4& l) { return l.drierCloseArmed; });
    steps.waitFor(play, "the germs to fade and the stars to burst",
                  [](L4& l) { return autoplay::starsInTheAir(l); });
    play.wait(0.25, "the stars to spread");
    play.screenshot("level4_germs_gone");
    steps.tapOn(play, "the throat close-up's close button tapped",
                [](L4& l) { return l.drierPopupClose->position(); });
    steps.waitFor(play, "the happy pig", [](L4& l) { return l.happyPig->isVisible(); });
    play.screenshot("level4_happy_pig");
}

}  // namespace

void appendLevel4Script(Autoplay& play) {
    steps.waitForFirstFrame(play);
    play.screenshot("level4_start");
    playGel(play);
    playMagnet(play);
    playRemover(play);
    playTweezers(play);
    playDrier(play);
    steps.waitForComplete(play);
    play.screenshot("level4_complete");
}

}  // namespace game
