# The host bridge against a real Java VM: a small Java host class compiled at build time, and
# host_bridge_test linked to libjvm (only this test; the game needs no more than jni.h).
if(NOT TARGET host_bridge_test)
  return()
endif()
find_package(Java 11 COMPONENTS Development REQUIRED)
include(UseJava)

set(TINYVET_TEST_HOST_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/java/com/tinyvet/game/HostActivity.java
    ${CMAKE_CURRENT_SOURCE_DIR}/java/com/tinyvet/game/BareHost.java
    ${CMAKE_CURRENT_SOURCE_DIR}/java/com/tinyvet/game/WrongSignatureHost.java)
add_jar(tinyvet_test_host
        SOURCES ${TINYVET_TEST_HOST_SOURCES}
        OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/java)
get_target_property(TINYVET_TEST_HOST_JAR tinyvet_test_host JAR_FILE)

if(TARGET host_bridge_test)
  add_dependencies(host_bridge_test tinyvet_test_host)
  target_link_libraries(host_bridge_test PRIVATE ${JAVA_JVM_LIBRARY})
  target_compile_definitions(host_bridge_test PRIVATE
      TINYVET_TEST_HOST_JAR="${TINYVET_TEST_HOST_JAR}"
      TINYVET_GAME_LIBRARY="$<TARGET_FILE:tinyvet_game>")
endif()
