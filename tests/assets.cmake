# The asset checks decode every picture and sound the way the game's SDL backend does, and read
# the picture table the build renders from.
if(TARGET assets_test)
  target_link_libraries(assets_test PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_IMAGE
                                            PkgConfig::SDL2_MIXER PkgConfig::PUGIXML)
  target_compile_definitions(assets_test PRIVATE TINYVET_ART_DIR="${CMAKE_SOURCE_DIR}/tools/art")
endif()
