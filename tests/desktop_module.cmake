# The program and its desktop module, run from the build folder and from copies laid out as
# installed.
if(TARGET desktop_module_test)
  add_dependencies(desktop_module_test tinyvet tinyvet_desktop)
  target_compile_definitions(desktop_module_test PRIVATE TINYVET_PROGRAM="$<TARGET_FILE:tinyvet>"
                             TINYVET_DESKTOP_MODULE="$<TARGET_FILE:tinyvet_desktop>")
endif()
