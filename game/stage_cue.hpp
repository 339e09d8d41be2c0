// StageCue: what the running screen shows a child, in two numbers, for the web page's tests.
//
// `pulsing` names the pictures that pulse on screen right now (the tool or close button to use
// next, kit::pulse): a hash of their names, 0 for none, so it changes when a stage hands over.
// `atRest` says the screen waits for a touch: no fade, no one-shot timer pending on it and no
// action running on it that ends by itself (a popup still opening, a rock still falling); what
// goes on for ever (a pulse, a bob, crawling lice) does not count. A test that waits for both
// gives each gesture when its stage is ready, at whatever pace the machine draws.
//
//   const game::StageCue cue = game::stageCue();
//
// Walking the scene allocates nothing.
#pragma once

#include <cstdint>

namespace game {

struct StageCue {
    uint32_t pulsing = 0;
    bool atRest = false;
};

StageCue stageCue();

}  // namespace game
