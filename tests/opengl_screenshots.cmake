# The stages drawn by SDL's OpenGL renderer (Mesa's software GL, no display needed) against the
# references the software renderer made.
if(TARGET opengl_screenshots_test)
  target_link_libraries(opengl_screenshots_test PRIVATE stage_shots)
  target_compile_definitions(opengl_screenshots_test PRIVATE
    TINYVET_REFERENCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/references"
    TINYVET_OPENGL_DIFF_DIR="${CMAKE_CURRENT_BINARY_DIR}/opengl-diffs")
endif()
