# The reference screenshots draw with the SDL backend's software canvas (no display needed) and
# read and write the references kept under tests/references.
if(TARGET reference_screenshots_test)
  target_link_libraries(reference_screenshots_test PRIVATE engine_sdl)
  target_compile_definitions(reference_screenshots_test PRIVATE
    TINYVET_REFERENCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/references"
    TINYVET_REFERENCE_DIFF_DIR="${CMAKE_CURRENT_BINARY_DIR}/reference-diffs")
endif()
