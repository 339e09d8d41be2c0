# The sound checks decode as the game's SDL backend does; the generator check makes the sounds
# a second time and compares them with the build's, byte for byte.
if(TARGET sounds_test)
  target_link_libraries(sounds_test PRIVATE SDL2::SDL2 SDL2_mixer::SDL2_mixer)
endif()
if(TARGET assets AND Python3_EXECUTABLE)
  add_test(NAME SoundGenerator.ASecondRunMakesTheSameBytes
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/sound/make_sounds.py
                   --compare ${TINYVET_ASSET_DIR})
endif()
if(Python3_EXECUTABLE)
  add_test(NAME SoundGenerator.TheLoudnessMeasureReadsTonesOfKnownLoudness
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/sound/measure_test.py)
endif()
