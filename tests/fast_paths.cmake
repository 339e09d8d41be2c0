# The software renderer's fast drawing paths against SDL's own blend: the SDL backend.
if(TARGET fast_paths_test)
  target_link_libraries(fast_paths_test PRIVATE engine_sdl)
endif()
