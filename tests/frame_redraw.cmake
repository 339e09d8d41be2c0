# Drawing only what changed against drawing every frame whole: the SDL backend.
if(TARGET frame_redraw_test)
  target_link_libraries(frame_redraw_test PRIVATE engine_sdl)
endif()
