#include "engine/frame_counters.hpp"

extern "C" {

// Exported by the program (app/exports.list), so tools can find it by name.
__attribute__((visibility("default"))) TinyvetFrameCounters tinyvet_frame_counters = {};
}
