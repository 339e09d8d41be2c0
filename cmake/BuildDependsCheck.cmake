# Every tool and data file the build runs or reads from the machine (each TINYVET_* program the
# configure found, the SoundFont, the font on the pictures) comes from a Debian package that
# debian/control's Build-Depends names (or an essential one), so the source package builds in a
# clean root that holds only what it declares. A tool that no package holds (built by hand) is
# named and passed over.
#   cmake -DCONTROL=debian/control -DFILES="<path>|<path>..." -P cmake/BuildDependsCheck.cmake
cmake_minimum_required(VERSION 3.25)
foreach(tool dpkg dpkg-query)
  find_program(_found ${tool})
  if(NOT _found)
    message("SKIPPED: ${tool} is not installed (not a Debian system)")
    return()
  endif()
  unset(_found CACHE)
endforeach()

# The names in Build-Depends, without versions, architectures and profiles.
file(READ ${CONTROL} control)
if(NOT control MATCHES "\nBuild-Depends:([^\n]*(\n[ \t#][^\n]*)*)")
  message(FATAL_ERROR "${CONTROL} has no Build-Depends")
endif()
string(REGEX REPLACE "\n#[^\n]*" "" field "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\\([^)]*\\)|\\[[^]]*\\]|<[^>]*>" "" field "${field}")
string(REGEX REPLACE "[ \t\n]" "" field "${field}")
string(REPLACE "|" "," field "${field}")
string(REPLACE "," ";" declared "${field}")

string(REPLACE "|" ";" FILES "${FILES}")
# What the declared packages depend on comes with them (python3 brings python3-minimal).
execute_process(COMMAND dpkg-query -W -f=\${Depends},\${Pre-Depends},\n ${declared}
                OUTPUT_VARIABLE depends ERROR_QUIET)
string(REGEX REPLACE "\\([^)]*\\)|:any|[ \t\n]" "" depends "${depends}")
string(REPLACE "|" "," depends "${depends}")
string(REPLACE "," ";" brought "${depends}")

# The package that holds PATH: by the name the build knows it by, else by its real name; on a
# merged /usr, dpkg may know a program by its old name (/bin/gzip).
function(owner_of path out)
  file(REAL_PATH "${path}" real)
  set(names "${path}" "${real}")
  foreach(name "${path}" "${real}")
    if(name MATCHES "^/usr(/(bin|sbin|lib)/.*)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  foreach(name IN LISTS names)
    execute_process(COMMAND dpkg -S "${name}" RESULT_VARIABLE status OUTPUT_VARIABLE owner
                    ERROR_QUIET)
    if(status EQUAL 0)
      string(REGEX REPLACE ":.*$" "" owner "${owner}")
      string(REGEX REPLACE ", .*$" "" owner "${owner}")
      set(${out} "${owner}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(missing "")
foreach(path IN LISTS FILES)
  if(NOT EXISTS "${path}")
    continue()
  endif()
  owner_of("${path}" owner)
  if(NOT owner)
    message("note: no package holds ${path} (installed by hand?); not checked")
    continue()
  endif()
  execute_process(COMMAND dpkg-query -W -f=\${Essential} ${owner} OUTPUT_VARIABLE essential
                  ERROR_QUIET)
  if(owner IN_LIST declared OR owner IN_LIST brought OR essential STREQUAL "yes")
    continue()
  endif()
  string(APPEND missing "  ${path} (package ${owner})\n")
endforeach()
if(missing)
  message(FATAL_ERROR "the build uses these, whose packages debian/control's Build-Depends does "
                      "not name (add them there and to tools/setup-deps.sh):\n${missing}")
endif()
