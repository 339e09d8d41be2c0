# The SDL backend's smoke test links the backend; it picks SDL's dummy video and audio drivers
# itself, so it needs no display and no sound card.
if(TARGET sdl_backend_test)
  target_link_libraries(sdl_backend_test PRIVATE engine_sdl)
endif()
if(TARGET sdl_mixer_mix_test)
  target_link_libraries(sdl_mixer_mix_test PRIVATE engine_sdl)
endif()
