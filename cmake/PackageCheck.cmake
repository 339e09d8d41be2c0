# Builds the Debian package into a scratch folder and checks it the way a distribution would:
# lintian finds no error and no warning, the AppStream metainfo and the desktop file validate,
# and the program from the package's files, unpacked into a scratch root, plays Level 1 headless
# with the assets it finds beside itself (/usr/games/tinyvet and /usr/share/games/tinyvet) and
# writes a screenshot with the desktop module from /usr/lib/games/tinyvet.
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<scratch> -DCPACK=<cpack> -P cmake/PackageCheck.cmake
# A tool that is missing skips the test with a line saying which and how to get it.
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
execute_process(COMMAND ${CPACK} -G DEB -B ${SCRATCH}
                WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${SCRATCH}/tinyvet_*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB failed (exit ${status}):\n${out}\n${err}")
endif()

# lintian: every error and warning fails; information and pedantic notes are shown, not held.
execute_process(COMMAND lintian --fail-on error,warning --display-info ${debs}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("lintian:\n${out}")
if(NOT status EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian finds fault with the package (exit ${status}):\n${out}\n${err}")
endif()

set(root ${SCRATCH}/root)
execute_process(COMMAND dpkg-deb -x ${debs} ${root} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed: ${err}")
endif()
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
