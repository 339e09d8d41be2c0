# Tests that run the desktop program itself.
if(TARGET program_exit_test)
  add_dependencies(program_exit_test tinyvet)
  target_compile_definitions(program_exit_test PRIVATE TINYVET_PROGRAM="$<TARGET_FILE:tinyvet>")
endif()
