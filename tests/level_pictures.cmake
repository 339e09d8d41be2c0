# Level tests that look at the pixels of the built pictures (support/drawn_box.hpp) decode
# them the way the game's SDL backend does.
foreach(target level4_layout_test level5_layout_test)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
  endif()
endforeach()
