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
    // Makes a new file beside FILE to write into; null (message printed) if it cannot be made or
    // FILE is not a file that may be written. FILE itself is replaced only by attach(), once the
    // session has begun, so a run that fails before leaves it as it was.
    static std::unique_ptr<InputSession> startRecording(const std::string& path,
                                                        const engine::RecordHeader& header);
    // Checks FILE as a stream and opens it to be played as it is read; null (message with the
    // line printed) if it is broken, not a regular file or past the limits.
    static std::unique_ptr<InputSession> startReplay(const std::string& path);
    ~InputSession();
    InputSession(const InputSession&) = delete;
    InputSession& operator=(const InputSession&) = delete;

    // The recorded header (replays only).
    const engine::RecordHeader& header() const;
    // Notes the first screen and adds itself to the loop's hooks (keeping the ones there); a
    // recording's file takes the place of FILE here. False (message printed) if it could not.
    bool attach(engine::sdl::LoopHooks& hooks);
    // Closes the record, or says how the replay went; the exit status (0 when all went well).
    int finish();

  private:
    InputSession() = default;

    std::string path_;
    bool placed_ = true;
    std::unique_ptr<engine::InputRecorder> recorder_;
    std::unique_ptr<engine::InputReplayer> replayer_;
};

}  // namespace app
