// The screen names recordings of play sessions write down and check on replay.
//
// replayScreenName() is screenName() (game/screen_name.hpp) told apart more finely: the level
// select with its page ("level select 2"), a level with its complete popup up ("level 3
// complete"), and "none" before the first scene. A recording notes each change with its frame;
// a replay that reaches a different screen at that frame has left the recorded path (see
// engine/input_record.hpp). The names are fixed strings, so asking every frame costs nothing.
#pragma once

#include <string_view>

namespace game {

std::string_view replayScreenName();

}  // namespace game
