// screenName: the screen on show, in words, for the web page's report and the frame-time tools.
//
// "main menu", "level select", "level 1" to "level 5", "" before the first scene and "other"
// for any other scene. The words are fixed strings; asking allocates nothing.
#pragma once

namespace game {

const char* screenName();

}  // namespace game
