# Checks the Debian package the way a distribution would: lintian finds no error and no warning,
# the AppStream metainfo and the desktop file validate, every file they name is in the package
# and every Exec= line is a command line the program takes (cmake/PackageFilesCheck.cmake), and
# the program from the package's files, unpacked into a scratch root, plays Level 1 headless with
# the assets it finds beside itself (/usr/games/tinyvet and /usr/share/games/tinyvet) and writes a
# screenshot with the desktop module from /usr/lib/games/tinyvet.
# The package is the one CPack makes from the build folder:
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<scratch> -DCPACK=<cpack> -DPROBE=<options_probe> -P cmake/PackageCheck.cmake
# or the binary packages of a source package's build (debian/, dpkg-buildpackage), lintian then
# reading the source package too:
#   cmake -DCHANGES=<tinyvet_V_ARCH.changes> -DSCRATCH=<scratch> -DPROBE=<options_probe> -P cmake/PackageCheck.cmake
# A tool that is missing skips the test with a line saying which and how to get it.
cmake_minimum_required(VERSION 3.25)
foreach(tool dpkg-deb lintian appstreamcli desktop-file-validate)
  find_program(_found ${tool})
  if(NOT _found)
    message("SKIPPED: ${tool} is not installed (apt-get install lintian appstream "
            "desktop-file-utils dpkg)")
    return()
  endif()
  unset(_found CACHE)
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
if(DEFINED CHANGES)
  # The binary packages the .changes lists (the debug symbols' aside).
  get_filename_component(_changes_dir ${CHANGES} DIRECTORY)
  file(STRINGS ${CHANGES} _listed REGEX "^ [0-9a-f]+ [0-9]+ .*\\.deb$")
  set(debs "")
  foreach(_line IN LISTS _listed)
    string(REGEX REPLACE "^.* ([^ ]+\\.deb)$" "\\1" _deb "${_line}")
    if(NOT _deb MATCHES "-dbgsym_" AND NOT "${_changes_dir}/${_deb}" IN_LIST debs)
      list(APPEND debs ${_changes_dir}/${_deb})
    endif()
  endforeach()
  if(NOT debs)
    message(FATAL_ERROR "${CHANGES} lists no binary package")
  endif()
  set(lintian_input ${CHANGES})
else()
  execute_process(COMMAND ${CPACK} -G DEB -B ${SCRATCH}
                  WORKING_DIRECTORY ${BUILD_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(GLOB debs ${SCRATCH}/tinyvet_*.deb)
  list(LENGTH debs count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G DEB failed (exit ${status}):\n${out}\n${err}")
  endif()
  set(lintian_input ${debs})
endif()

# lintian: every error and warning fails; information and pedantic notes are shown, not held.
execute_process(COMMAND lintian --fail-on error,warning --display-info ${lintian_input}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("lintian:\n${out}")
if(NOT status EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian finds fault with the package (exit ${status}):\n${out}\n${err}")
endif()

set(root ${SCRATCH}/root)
foreach(deb ${debs})
  execute_process(COMMAND dpkg-deb -x ${deb} ${root} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x ${deb} failed: ${err}")
  endif()
endforeach()
foreach(file usr/games/tinyvet usr/lib/games/tinyvet/tinyvet_desktop.so usr/share/games/tinyvet/assets/MainScreen_bg.png
             usr/share/man/man6/tinyvet.6.gz usr/share/metainfo/tinyvet.metainfo.xml
             usr/share/applications/tinyvet.desktop usr/share/doc/tinyvet/copyright
             usr/share/doc/tinyvet/changelog.gz)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "the package has no /${file}")
  endif()
endforeach()
file(GLOB_RECURSE libraries RELATIVE ${root} ${root}/*.so ${root}/*.so.*)
if(NOT libraries STREQUAL "usr/lib/games/tinyvet/tinyvet_desktop.so")
  message(FATAL_ERROR "the package holds libraries beside the desktop module: ${libraries}")
endif()

execute_process(COMMAND appstreamcli validate --no-net --explain
                        ${root}/usr/share/metainfo/tinyvet.metainfo.xml
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: exit ${status}\n${out}\n${err}")
endif()
execute_process(COMMAND desktop-file-validate ${root}/usr/share/applications/tinyvet.desktop
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: exit ${status}\n${out}\n${err}")
endif()

set(ROOT ${root})
include(${CMAKE_CURRENT_LIST_DIR}/PackageFilesCheck.cmake)

# The packaged program, from the unpacked tree, on nothing of the build.
unset(ENV{TINYVET_ASSET_DIR})
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{TINYVET_VERBOSE})
execute_process(COMMAND ${root}/usr/games/tinyvet --headless --autoplay=1
                WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "level 1 complete\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "the packaged program: exit ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
execute_process(COMMAND ${root}/usr/games/tinyvet --headless --frames 1 --screenshots shots
                WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT EXISTS ${SCRATCH}/shots/screen-01.png)
  message(FATAL_ERROR "the packaged program's screenshot: exit ${status}\nstderr: ${err}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
