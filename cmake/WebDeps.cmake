# The libraries of the browser build, in place of the system's pkg-config ones: SDL2, SDL2_image,
# SDL2_mixer and pugixml built for WebAssembly by tools/web/build-deps.sh into a cache folder
# outside the checkout (the first configure builds them, later ones reuse them). They are offered
# under the same target names the desktop build uses, so the engine and the game link unchanged.
# The JDK's jni.h stands in for the host's: the page has no Java VM, as the desktop has none.
execute_process(
  COMMAND ${CMAKE_SOURCE_DIR}/tools/web/build-deps.sh
  OUTPUT_VARIABLE TINYVET_WEB_DEPS_OUT
  RESULT_VARIABLE TINYVET_WEB_DEPS_RESULT)
if(NOT TINYVET_WEB_DEPS_RESULT EQUAL 0)
  message(FATAL_ERROR "tools/web/build-deps.sh failed; the libraries for the browser are missing")
endif()
string(STRIP "${TINYVET_WEB_DEPS_OUT}" TINYVET_WEB_DEPS_OUT)
string(REGEX REPLACE ".*\n" "" TINYVET_WEB_PREFIX "${TINYVET_WEB_DEPS_OUT}")
message(STATUS "Web libraries: ${TINYVET_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${TINYVET_WEB_PREFIX}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${TINYVET_WEB_PREFIX}")

# A build folder made before the libraries were rebuilt (a new key) still has the old prefix's
# package folders in its cache: they are looked up again in the current prefix.
foreach(package SDL2 SDL2_image SDL2_mixer pugixml)
  if(DEFINED CACHE{${package}_DIR})
    string(FIND "${${package}_DIR}" "${TINYVET_WEB_PREFIX}/" at)
    if(NOT at EQUAL 0)
      unset(${package}_DIR CACHE)
    endif()
  endif()
endforeach()
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image's installed config asks for libpng even when it was built on its bundled stb_image
# backend, which needs none: an empty target answers it.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(pugixml REQUIRED CONFIG)

# The static libraries under the names the desktop links (SDL2::SDL2 and friends).
function(tinyvet_web_target name)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()
tinyvet_web_target(SDL2::SDL2 SDL2::SDL2-static)
tinyvet_web_target(SDL2_image::SDL2_image SDL2_image::SDL2_image-static)
tinyvet_web_target(SDL2_mixer::SDL2_mixer SDL2_mixer::SDL2_mixer-static)

if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
elseif(DEFINED ENV{JAVA_HOME})
  set(JAVA_HOME $ENV{JAVA_HOME})
endif()
find_path(TINYVET_JNI_INCLUDE jni.h PATHS ${JAVA_HOME}/include NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(JNI_INCLUDE_DIRS ${TINYVET_JNI_INCLUDE} ${TINYVET_JNI_INCLUDE}/linux)
