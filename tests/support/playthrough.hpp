// For a level's playthrough tests: the frames the game ships for, a check that the real pictures
// are there, and the run of the level's own autoplay script on the harness.
//
//   class Level3Playthrough : public ::testing::TestWithParam<test::ShippedFrame> {};
//   ...
//   INSTANTIATE_TEST_SUITE_P(Frames, Level3Playthrough, ::testing::ValuesIn(test::kShippedFrames),
//                            test::ShippedFrameName());
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "engine/geometry.hpp"
#include "engine/pictures.hpp"
#include "game/autoplay.hpp"
#include "support/harness.hpp"

namespace test {

// A frame the game ships for, with the name its cases take ("tablet768x1024").
struct ShippedFrame {
    const char* name;
    engine::Size px;
};

inline void PrintTo(const ShippedFrame& frame, std::ostream* out) {
    *out << frame.name;
}

// The two tablets and the two phones.
inline constexpr ShippedFrame kShippedFrames[] = {
    {"tablet768x1024", {768, 1024}},
    {"phone1080x1920", {1080, 1920}},
    {"tablet1536x2048", {1536, 2048}},
    {"phone1080x2400", {1080, 2400}},
};

// Names each case of a suite over kShippedFrames after its frame.
struct ShippedFrameName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

// Whether every one of the pictures was found in the built asset folder (the real pictures, not
// stand-ins); the failure names the first one missing.
inline ::testing::AssertionResult realPictures(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!engine::pictures().get(name)->found)
            return ::testing::AssertionFailure() << name << " is missing";
    return ::testing::AssertionSuccess();
}

// Plays a script on the harness one frame at a time until it is finished or stuck, for at most
// ten minutes of game time; `frames` is how many frames it took. The failure says what the
// script was waiting for.
inline ::testing::AssertionResult playsToTheEnd(game::Autoplay& play, Harness& h, int& frames) {
    frames = 0;
    if (play.finished()) return ::testing::AssertionFailure() << "the script has no steps";
    while (!play.finished() && !play.stuck() && frames < 60 * 600) {
        play.update(kFrame);
        h.step();
        ++frames;
    }
    if (play.stuck()) return ::testing::AssertionFailure() << play.waitingFor();
    if (!play.finished())
        return ::testing::AssertionFailure() << "not finished after " << frames << " frames";
    return ::testing::AssertionSuccess();
}

}  // namespace test
