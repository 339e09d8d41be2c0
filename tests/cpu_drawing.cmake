# The software renderer's pixel paths against the reference: the SDL backend.
if(TARGET cpu_drawing_test)
  target_link_libraries(cpu_drawing_test PRIVATE engine_sdl)
endif()
