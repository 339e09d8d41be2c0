# What the speaker plays: each level's autoplay in the window, its mix captured from a private
# PulseAudio server (tools/measure/mix_capture.py), and a session that turns the sound off.
# Skipped, with the reason, where no sound server or X display starts. Not in the sanitizer
# builds, whose slower frames would measure the machine rather than the mix.
if(TARGET tinyvet AND NOT EMSCRIPTEN AND NOT TINYVET_SANITIZE)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    set(_capture ${CMAKE_SOURCE_DIR}/tools/measure/mix_capture.py)
    foreach(level 1 2 3 4 5)
      add_test(NAME SoundDevice.Level${level}
               COMMAND ${Python3_EXECUTABLE} ${_capture} $<TARGET_FILE:tinyvet> --autoplay ${level} --check)
    endforeach()
    add_test(NAME SoundDevice.SoundOff
             COMMAND ${Python3_EXECUTABLE} ${_capture} $<TARGET_FILE:tinyvet>
                     --replay ${CMAKE_CURRENT_SOURCE_DIR}/replays/sound/level1-sound-off.rec --check)
    set_tests_properties(SoundDevice.Level1 SoundDevice.Level2 SoundDevice.Level3
                         SoundDevice.Level4 SoundDevice.Level5 SoundDevice.SoundOff PROPERTIES
                         LABELS sound-device SKIP_RETURN_CODE 77 TIMEOUT 300
                         ENVIRONMENT "TINYVET_ASSET_DIR=${TINYVET_ASSET_DIR}"
                         # each runs its own server, display and game at real speed
                         PROCESSORS 2)
  endif()
endif()
