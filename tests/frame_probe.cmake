# The measuring tools' frame probe (tools/measure/frame_probe.c), built as the preloaded library
# they use, run on the desktop program.
if(TARGET frame_probe_test)
  add_library(frame_probe MODULE ${CMAKE_SOURCE_DIR}/tools/measure/frame_probe.c)
  target_link_libraries(frame_probe PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(frame_probe PROPERTIES PREFIX "")
  target_link_libraries(frame_probe_test PRIVATE engine_sdl)
  add_dependencies(frame_probe_test tinyvet tinyvet_desktop frame_probe)
  target_compile_definitions(frame_probe_test PRIVATE TINYVET_PROGRAM="$<TARGET_FILE:tinyvet>"
                             TINYVET_FRAME_PROBE="$<TARGET_FILE:frame_probe>")
endif()
