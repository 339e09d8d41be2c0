# The asset checks decode every picture the way the game's SDL backend does, and read
# the picture table the build renders from.
if(TARGET assets_test)
  target_link_libraries(assets_test PRIVATE SDL2::SDL2 SDL2_image::SDL2_image
                                            SDL2_mixer::SDL2_mixer pugixml::pugixml)
  target_compile_definitions(assets_test PRIVATE TINYVET_ART_DIR="${CMAKE_SOURCE_DIR}/tools/art")
endif()
