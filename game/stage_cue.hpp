// StageCue: what the running screen shows a child, in two numbers, for the web page's tests.
//
// `pulsing` names the pictures that pulse on screen right now (the tool or close button to use
// next, kit::pulse): a hash of their names, 0 for none, so it changes when a stage hands over.
// `atRest` says the screen waits for a touch: no fade, no one-shot timer pending on it and no
// action running on it that ends by itself (a popup still opening, a rock still falling); what
// goes on for ever (a pulse, a bob, crawling lice) does not count. A test that waits for both
// gives each gesture when its stage is ready, at whatever pace the machine draws.
// `targets` are the things on screen that move while a child has to tap them: the live lice of
// Level 1's close-up while it is open, each as its number and the point where a touch lands on
// it right now (the centre of its box), in view pixels of the device frame (origin top left, y
// down), the pixels the platform's touches come in. A test that taps there, before the game
// steps again, hits the louse however far it crawls between frames.
//
//   const game::StageCue cue = game::stageCue();
//
// Walking the scene allocates nothing.
#pragma once

#include <array>
#include <cstdint>

#include "engine/geometry.hpp"

namespace game {

struct TapTarget {
    int id = 0;
    engine::Vec2 view;
};

constexpr int kMostTapTargets = 8;

struct StageCue {
    uint32_t pulsing = 0;
    bool atRest = false;
    int targetCount = 0;
    std::array<TapTarget, kMostTapTargets> targets{};
};

StageCue stageCue();

}  // namespace game
