# The recorded sessions: played in-process by replays_test, and by the desktop program itself,
# headless, which also checks what it says about options and files it cannot use.
if(TARGET replays_test)
  target_compile_definitions(replays_test PRIVATE
    TINYVET_REPLAY_DIR="${CMAKE_CURRENT_SOURCE_DIR}/replays")
endif()

set(_env "TINYVET_ASSET_DIR=${TINYVET_ASSET_DIR};SDL_AUDIODRIVER=dummy")
file(GLOB _sessions CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/replays/*.rec)
foreach(_session ${_sessions})
  get_filename_component(_name ${_session} NAME_WE)
  add_test(NAME tinyvet.replay.${_name} COMMAND tinyvet --headless --replay ${_session})
  set_tests_properties(tinyvet.replay.${_name} PROPERTIES ENVIRONMENT "${_env}")
endforeach()

set(_bad ${CMAKE_CURRENT_SOURCE_DIR}/replays/broken)
add_test(NAME tinyvet.replay.size_beside_replay
  COMMAND tinyvet --headless --size 600x800 --replay ${_bad}/unknown-format.txt)
set_tests_properties(tinyvet.replay.size_beside_replay PROPERTIES ENVIRONMENT "${_env}"
  WILL_FAIL TRUE)
add_test(NAME tinyvet.replay.size_beside_replay_message
  COMMAND tinyvet --headless --size 600x800 --replay ${_bad}/unknown-format.txt)
set_tests_properties(tinyvet.replay.size_beside_replay_message PROPERTIES ENVIRONMENT "${_env}"
  PASS_REGULAR_EXPRESSION "--replay plays at the recorded size; drop --size")
foreach(_case
    "unknown-format.txt|line 1: the recording's format version 9 is unknown"
    "frame-past.txt|line 7: frame 10 is already past"
    "cut-short.txt|line 8: the recording is cut short"
    "gone-level.txt|line 8: the recording shows \"level 6\" at frame 21, but the replay shows \"level select 1\"")
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _file)
  list(GET _parts 1 _message)
  add_test(NAME tinyvet.replay.broken.${_file} COMMAND tinyvet --headless --replay ${_bad}/${_file})
  set_tests_properties(tinyvet.replay.broken.${_file} PROPERTIES ENVIRONMENT "${_env}"
    PASS_REGULAR_EXPRESSION "${_message}")
  add_test(NAME tinyvet.replay.broken.${_file}.fails
    COMMAND tinyvet --headless --replay ${_bad}/${_file})
  set_tests_properties(tinyvet.replay.broken.${_file}.fails PROPERTIES ENVIRONMENT "${_env}"
    WILL_FAIL TRUE)
endforeach()
