# The reference screenshots draw with the SDL backend's software canvas (no display needed) and
# read and write the references kept under tests/references. The stage shots' helpers are shared
# with the OpenGL screenshots.
add_library(stage_shots STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/sdl/stage_shots.cpp)
target_link_libraries(stage_shots PUBLIC test_support engine_sdl)
tinyvet_warnings(stage_shots)
if(TARGET reference_screenshots_test)
  target_link_libraries(reference_screenshots_test PRIVATE stage_shots)
  target_compile_definitions(reference_screenshots_test PRIVATE
    TINYVET_REFERENCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/references"
    TINYVET_REFERENCE_DIFF_DIR="${CMAKE_CURRENT_BINARY_DIR}/reference-diffs")
endif()
