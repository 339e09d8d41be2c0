# The reward bursts are seen in frames drawn by the SDL backend's software canvas (no display).
if(TARGET reward_bursts_test)
  target_link_libraries(reward_bursts_test PRIVATE engine_sdl)
endif()
