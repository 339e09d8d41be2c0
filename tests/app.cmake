# The desktop program's own tests: its command line in process, and the built program itself
# run as a person would run it (its output, its errors, and the installed copy).
if(TARGET app_options_test)
  target_link_libraries(app_options_test PRIVATE tinyvet_options)
endif()
if(TARGET program_test)
  add_dependencies(program_test tinyvet)
  target_compile_definitions(program_test PRIVATE TINYVET_PROGRAM="$<TARGET_FILE:tinyvet>")
endif()
foreach(_target desktop_host_test child_lock_test)
  if(TARGET ${_target})
    target_link_libraries(${_target} PRIVATE engine_sdl)
  endif()
endforeach()

# The installed program plays Level 1 headless from a scratch prefix.
add_test(NAME Install.TheInstalledProgramPlaysLevelOne
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                 -P ${CMAKE_SOURCE_DIR}/cmake/InstallCheck.cmake)
