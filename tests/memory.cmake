# The memory test runs the game on the mixer too, so it links the SDL backend.
if(TARGET memory_test)
  target_link_libraries(memory_test PRIVATE engine_sdl)
endif()
