# A new screen coming in with its pictures ready: the SDL backend.
if(TARGET screen_change_test)
  target_link_libraries(screen_change_test PRIVATE engine_sdl)
endif()
