# The program keeps nothing between runs: with its home, its XDG folders and its working folder
# in a scratch place, a headless run, a windowed one and a child-locked one (on SDL's dummy video
# and audio drivers) leave every one of them empty. --screenshots writes only where it is told.
#   cmake -DPROGRAM=<tinyvet> -DASSETS=<assets> -DSCRATCH=<scratch> -P cmake/WritesNothingCheck.cmake
file(REMOVE_RECURSE ${SCRATCH})
set(folders home config data cache state runtime work)
foreach(folder ${folders})
  file(MAKE_DIRECTORY ${SCRATCH}/${folder})
endforeach()
set(ENV{HOME} ${SCRATCH}/home)
set(ENV{XDG_CONFIG_HOME} ${SCRATCH}/config)
set(ENV{XDG_DATA_HOME} ${SCRATCH}/data)
set(ENV{XDG_CACHE_HOME} ${SCRATCH}/cache)
set(ENV{XDG_STATE_HOME} ${SCRATCH}/state)
set(ENV{XDG_RUNTIME_DIR} ${SCRATCH}/runtime)
set(ENV{TINYVET_ASSET_DIR} ${ASSETS})
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
unset(ENV{TINYVET_VERBOSE})

function(run_program)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${SCRATCH}/work
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tinyvet ${ARGN}: exit ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

function(expect_nothing_written after)
  file(GLOB_RECURSE written LIST_DIRECTORIES true RELATIVE ${SCRATCH} ${SCRATCH}/*)
  list(REMOVE_ITEM written ${folders})
  if(written)
    message(FATAL_ERROR "after tinyvet ${after} these appeared:\n${written}")
  endif()
endfunction()

run_program(--headless --autoplay=1)
expect_nothing_written("--headless --autoplay=1")
run_program(--frames 120)
expect_nothing_written("--frames 120 (a window)")
run_program(--kiosk --frames 120)
expect_nothing_written("--kiosk --frames 120")

# The one folder asked for gets the pictures, and nothing else appears.
run_program(--headless --frames 120 --screenshots shots)
file(GLOB_RECURSE written LIST_DIRECTORIES true RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(REMOVE_ITEM written ${folders})
list(FILTER written EXCLUDE REGEX "^work/shots(/screen-[0-9]+\\.png)?$")
if(written OR NOT EXISTS ${SCRATCH}/work/shots/screen-01.png)
  message(FATAL_ERROR "--screenshots shots: wrote ${written}, or no work/shots/screen-01.png")
endif()
file(REMOVE_RECURSE ${SCRATCH})
