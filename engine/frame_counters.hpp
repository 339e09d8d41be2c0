// FrameCounters: what a measuring tool outside the program can read of the game's frames.
//
// A library preloaded into the program (tools/measure/frame_probe.c) cannot wrap the director's
// functions: calls inside the program are bound when it is linked and never pass through the
// dynamic linker. So the engine counts them here, in one structure the program exports under a
// plain C name, and such a tool finds it with dlsym(RTLD_DEFAULT, "tinyvet_frame_counters") and
// reads it at each present. Counting is a few additions a frame; nothing else reads them.
//
//   ++tinyvet_frame_counters.steps;
#pragma once

extern "C" {

struct TinyvetFrameCounters {
    unsigned long long steps;         // fixed steps the director ran (not those skipped paused)
    unsigned long long sceneChanges;  // scenes the director was given to run
    unsigned long long waveFrames;    // frames that drew a wave grid through its mesh
};

extern TinyvetFrameCounters tinyvet_frame_counters;
}
