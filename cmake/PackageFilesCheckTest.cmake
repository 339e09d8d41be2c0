# The package's file check (cmake/PackageFilesCheck.cmake) against a package tree made here from
# the sources, once as shipped (it passes) and once for each slip in the table below (each must
# fail, naming what is wrong).
#   cmake -DSOURCE_DIR=<repo> -DSCRATCH=<scratch> -DPROBE=<options_probe> -P cmake/PackageFilesCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
set(desktop usr/share/applications/tinyvet.desktop)
set(metainfo usr/share/metainfo/tinyvet.metainfo.xml)

function(make_root root)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/usr/games ${root}/usr/share/applications ${root}/usr/share/metainfo
                      ${root}/usr/share/icons/hicolor/256x256/apps)
  file(TOUCH ${root}/usr/games/tinyvet ${root}/usr/share/icons/hicolor/256x256/apps/tinyvet.png)
  file(COPY_FILE ${SOURCE_DIR}/app/tinyvet.desktop ${root}/${desktop})
  file(COPY_FILE ${SOURCE_DIR}/app/tinyvet.metainfo.xml ${root}/${metainfo})
endfunction()

function(run_check root status_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DPROBE=${PROBE}
                          -P ${CMAKE_CURRENT_LIST_DIR}/PackageFilesCheck.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${status_var} ${status} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

make_root(${SCRATCH}/shipped)
run_check(${SCRATCH}/shipped status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the package as shipped fails its file check:\n${output}")
endif()

# file | text in the shipped file | the slip put in its place | what the check must say
set(cases
  "desktop|Exec=tinyvet --kiosk|Exec=tinyvet --kisok|--kisok"
  "desktop|Exec=tinyvet --kiosk|Exec=tinyvet --kiosk --headless|drop --headless"
  "desktop|Exec=tinyvet --kiosk|Exec=tinyvet --help|starts no game"
  "desktop|Exec=tinyvet\n|Exec=tinyvett\n|starts 'tinyvett'"
  "desktop|Icon=tinyvet|Icon=tinyvet-kids|Icon=tinyvet-kids"
  "metainfo|desktop-id\">tinyvet.desktop|desktop-id\">tinyvet-kids.desktop|launchable tinyvet-kids.desktop"
  "metainfo|<binary>tinyvet</binary>|<binary>tiny-vet</binary>|binary tiny-vet")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 which)
  list(GET fields 1 from)
  list(GET fields 2 to)
  list(GET fields 3 expected)
  string(REPLACE "\\n" "\n" from "${from}")
  string(REPLACE "\\n" "\n" to "${to}")
  set(root ${SCRATCH}/slip)
  make_root(${root})
  file(READ ${root}/${${which}} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    string(APPEND failures "  the shipped ${${which}} has no '${from}' to change\n")
    continue()
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE ${root}/${${which}} "${text}")
  run_check(${root} status output)
  if(status EQUAL 0)
    string(APPEND failures "  '${to}' in ${${which}} passes the check\n")
  else()
    string(FIND "${output}" "${expected}" said)
    if(said EQUAL -1)
      string(APPEND failures "  '${to}' in ${${which}} fails without saying '${expected}':\n${output}\n")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  message(FATAL_ERROR "the package's file check misses slips:\n${failures}")
endif()
