# The level layout tests also check what the pictures draw in their places (the opaque box of a
# sprite's picture, tests/support/drawn_box.hpp), decoding them the way the SDL backend does.
foreach(art_test level1_art_test level2_layout_test level3_layout_test screen_art_test
                 patient_art_test tool_tips_test)
  if(TARGET ${art_test})
    target_link_libraries(${art_test} PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
  endif()
endforeach()
