# tools/setup-deps.sh waits for apt's locks when another package manager holds them (on scratch
# folders of its own; the machine's packages are not touched). Skipped where there is no apt-get.
find_program(_apt_get apt-get)
if(_apt_get)
  add_test(NAME SetupDeps.AptWaitsForItsLocks
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/setup_deps_test.sh)
  set_tests_properties(SetupDeps.AptWaitsForItsLocks PROPERTIES TIMEOUT 300 LABELS setup)
endif()
