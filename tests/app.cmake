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

# The program's own option parser on a command line given to it, for the package check's
# reading of the desktop file's Exec= lines (cmake/PackageFilesCheck.cmake).
add_executable(options_probe options_probe.cpp)
target_link_libraries(options_probe PRIVATE tinyvet_options)
tinyvet_warnings(options_probe)

# The Debian package: built, checked with lintian, appstreamcli and desktop-file-validate, the
# files its desktop file and metainfo name found in it, and Level 1 played from its files
# unpacked into a scratch root.
add_test(NAME Package.LintianPassesAndThePackagedProgramPlaysLevelOne
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DSCRATCH=${CMAKE_BINARY_DIR}/package-check -DCPACK=${CMAKE_CPACK_COMMAND}
                 -DPROBE=$<TARGET_FILE:options_probe>
                 -P ${CMAKE_SOURCE_DIR}/cmake/PackageCheck.cmake)
set_tests_properties(Package.LintianPassesAndThePackagedProgramPlaysLevelOne PROPERTIES
                     SKIP_REGULAR_EXPRESSION "SKIPPED:" TIMEOUT 600 LABELS package)
# That file check itself: a typo in an Exec= option, a launchable or an icon the package does not
# hold, and the like, each fail it.
add_test(NAME Package.FileCheckRefusesAnUnknownOptionOrAMissingFile
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -DSCRATCH=${CMAKE_BINARY_DIR}/package-files-check
                 -DPROBE=$<TARGET_FILE:options_probe>
                 -P ${CMAKE_SOURCE_DIR}/cmake/PackageFilesCheckTest.cmake)

# debian/control's Build-Depends names the package of every tool and data file the build uses.
get_cmake_property(_tinyvet_cache CACHE_VARIABLES)
set(_tinyvet_build_files /usr/share/sounds/sf2/FluidR3_GM.sf2
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
foreach(_var IN LISTS _tinyvet_cache)
  get_property(_type CACHE ${_var} PROPERTY TYPE)
  if(_var MATCHES "^TINYVET_" AND _type STREQUAL "FILEPATH" AND IS_ABSOLUTE "${${_var}}")
    list(APPEND _tinyvet_build_files "${${_var}}")
  endif()
endforeach()
string(REPLACE ";" "|" _tinyvet_build_files "${_tinyvet_build_files}")
add_test(NAME Package.BuildDependsNameEveryToolTheBuildUses
         COMMAND ${CMAKE_COMMAND} -DCONTROL=${CMAKE_SOURCE_DIR}/debian/control
                 "-DFILES=${_tinyvet_build_files}"
                 -P ${CMAKE_SOURCE_DIR}/cmake/BuildDependsCheck.cmake)
set_tests_properties(Package.BuildDependsNameEveryToolTheBuildUses PROPERTIES
                     SKIP_REGULAR_EXPRESSION "SKIPPED:")

# Nothing written between runs: home, XDG folders and the working folder stay empty.
add_test(NAME Program.WritesNoFileUnlessAsked
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tinyvet> -DASSETS=${TINYVET_ASSET_DIR}
                 -DSCRATCH=${CMAKE_BINARY_DIR}/writes-nothing-check
                 -P ${CMAKE_SOURCE_DIR}/cmake/WritesNothingCheck.cmake)

# Every command in the README's code blocks that can run here, as written (./play builds the
# default preset, so only that build runs them).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND CMAKE_BINARY_DIR STREQUAL "${CMAKE_SOURCE_DIR}/build/default")
  add_test(NAME Readme.EveryCommandRunsAsWritten
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/readme_commands.py
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(Readme.EveryCommandRunsAsWritten PROPERTIES TIMEOUT 1800 LABELS readme
                       RUN_SERIAL TRUE)
endif()

# The child lock as the program starts it: --kiosk in a window under Xvfb, real key presses.
add_test(NAME Program.TheChildLockHoldsTheRunningProgram
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kiosk_test.py $<TARGET_FILE:tinyvet>)
set_tests_properties(Program.TheChildLockHoldsTheRunningProgram PROPERTIES
                     SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS window)
