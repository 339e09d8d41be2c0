# Installs the build into a scratch prefix and plays Level 1 headless with the installed program,
# which must find its assets from where it stands (not from the build folder) and needs no
# library of ours (the engine and the game are linked into it); then writes a screenshot, which
# takes the desktop module it finds in lib/tinyvet.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P cmake/InstallCheck.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${error}")
endif()

foreach(file bin/tinyvet lib/tinyvet/tinyvet_desktop.so share/applications/tinyvet.desktop share/metainfo/tinyvet.metainfo.xml
             share/icons/hicolor/256x256/apps/tinyvet.png share/tinyvet/assets/MainScreen_bg.png
             share/doc/tinyvet/copyright share/doc/tinyvet/changelog.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()

file(GLOB_RECURSE libraries RELATIVE ${PREFIX} ${PREFIX}/lib/* ${PREFIX}/lib64/*)
if(NOT libraries STREQUAL "lib/tinyvet/tinyvet_desktop.so")
  message(FATAL_ERROR "the install's lib folder holds more than the desktop module; our code is "
                      "to be linked into the program: ${libraries}")
endif()
execute_process(COMMAND readelf -d ${PREFIX}/bin/tinyvet OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "engine_core|tinyvet_game|RPATH|RUNPATH")
  message(FATAL_ERROR "bin/tinyvet still looks for libraries of ours:\n${dynamic}")
endif()

# Nothing may point back into the build: the asset folder comes from beside the program.
unset(ENV{TINYVET_ASSET_DIR})
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{TINYVET_VERBOSE})
execute_process(COMMAND ${PREFIX}/bin/tinyvet --headless --autoplay=1
                WORKING_DIRECTORY ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "level 1 complete\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed program: exit ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
execute_process(COMMAND ${PREFIX}/bin/tinyvet --headless --frames 1 --screenshots shots
                WORKING_DIRECTORY ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT EXISTS ${PREFIX}/shots/screen-01.png)
  message(FATAL_ERROR "the installed program's screenshot: exit ${status}\nstderr: ${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
