// The desktop program's --record and --replay: a play session written down, or played back.
//
// Recording: every input the window gives the game (touches, keys, background and foreground)
// goes into the file with its frame as it arrives, and each change of screen with it. Replaying:
// the window's own input is held back and the file's inputs go in at their frames instead, at the
// recorded frame size and seed; the replay stops when the file is played out or when the game's
// screens part from the recorded ones.
//
//   auto session = InputSession::startReplay(path);   // before launch: size and seed
//   ... launch ...
//   session->attach(hooks);                           // after the other hooks are set
//   run the loop, then: status = session->finish();
//
// The session owns its recorder or replayer and the input filter while it lives.
#pragma once

#include <memory>
#include <string>

#include "engine/input_record.hpp"
#include "engine/sdl/main_loop.hpp"

namespace app {

class InputSession {
  public:
    // Opens FILE for writing; null (message printed) if it cannot be made.
    static std::unique_ptr<InputSession> startRecording(const std::string& path,
                                                        const engine::RecordHeader& header);
    // Reads FILE; null (message with the line printed) if it is broken.
    static std::unique_ptr<InputSession> startReplay(const std::string& path);
    ~InputSession();
    InputSession(const InputSession&) = delete;
    InputSession& operator=(const InputSession&) = delete;

    // The recorded header (replays only).
    const engine::RecordHeader& header() const;
    // Notes the first screen and adds itself to the loop's hooks (keeping the ones there).
    void attach(engine::sdl::LoopHooks& hooks);
    // Closes the record, or says how the replay went; the exit status (0 when all went well).
    int finish();

  private:
    InputSession() = default;

    std::string path_;
    std::unique_ptr<engine::InputRecorder> recorder_;
    std::unique_ptr<engine::InputReplayer> replayer_;
};

}  // namespace app
