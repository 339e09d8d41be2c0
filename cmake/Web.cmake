# The game as a web page: tinyvet.html, tinyvet.js, tinyvet.wasm and tinyvet.data (every
# picture, sound and particle file, preloaded into the page's /assets) in the build folder.
# app/web/ holds the page's entry, its HTML and its JS. The browser tests (label "browser")
# load the page in Chromium, Firefox and WebKit; see tools/web/browser_test.py.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS app/web/*.cpp)
add_executable(tinyvet ${WEB_SOURCES})
target_link_libraries(tinyvet PRIVATE tinyvet_game engine_sdl)
tinyvet_warnings(tinyvet)
set_target_properties(tinyvet PROPERTIES SUFFIX ".html")
set(TINYVET_WEB_PAGE_FILES ${CMAKE_SOURCE_DIR}/app/web/shell.html ${CMAKE_SOURCE_DIR}/app/web/page.js)
target_link_options(tinyvet PRIVATE
  "--preload-file=${TINYVET_ASSET_DIR}@/assets"
  "--shell-file=${CMAKE_SOURCE_DIR}/app/web/shell.html"
  "--js-library=${CMAKE_SOURCE_DIR}/app/web/page.js"
  "-sALLOW_MEMORY_GROWTH=1"
  "-sENVIRONMENT=web"
  # Debian's emscripten 3.1.6 calls its HTML minifier wrongly; the page is small anyway.
  "-sMINIFY_HTML=0")
if(TARGET assets)
  add_dependencies(tinyvet assets)
  # The assets are packed at link time: new pictures or sounds make a new page.
  set_property(TARGET tinyvet APPEND PROPERTY LINK_DEPENDS
    ${TINYVET_ASSET_WORK}/assets.stamp ${TINYVET_WEB_PAGE_FILES})
endif()

if(TINYVET_BUILD_TESTS)
  enable_testing()
  # The headless desktop program draws the reference pictures the page's screenshots are
  # compared with; it comes from the default preset's build.
  set(TINYVET_NATIVE_PROGRAM "${CMAKE_SOURCE_DIR}/build/default/tinyvet" CACHE FILEPATH
    "The desktop program whose headless screenshots the browser tests compare with")
  find_program(TINYVET_BROWSER_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  set(browser_test ${TINYVET_BROWSER_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/browser_test.py
    --page ${CMAKE_BINARY_DIR} --native ${TINYVET_NATIVE_PROGRAM}
    --out ${CMAKE_BINARY_DIR}/browser-test)
  add_test(NAME browser.touch_menu_to_level1 COMMAND ${browser_test} touch)
  add_test(NAME browser.autoplay_level1 COMMAND ${browser_test} autoplay)
  set(browser_tests browser.touch_menu_to_level1 browser.autoplay_level1)
  # The same cases in each engine (browser.ENGINE.CASE); an engine that cannot start on this
  # machine, or a case that does not apply yet, exits 77 and shows as skipped with its reason.
  foreach(engine chromium firefox webkit)
    set(cases level1_by_touch=level1 offline_start=offline home_screen=home-screen)
    if(NOT engine STREQUAL "chromium")
      list(APPEND cases touch_menu_to_level1=touch)
    endif()
    foreach(pair IN LISTS cases)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 name)
      list(GET pair 1 case)
      add_test(NAME browser.${engine}.${name} COMMAND ${browser_test} --engine ${engine} ${case})
      list(APPEND browser_tests browser.${engine}.${name})
    endforeach()
  endforeach()
  set_tests_properties(${browser_tests} PROPERTIES LABELS browser TIMEOUT 600
    SKIP_RETURN_CODE 77)
endif()
