# The game as a web page in the build folder: tinyvet.html, tinyvet.js, tinyvet.wasm and
# tinyvet.data (the first screen's files, preloaded into the page's /assets), then what the page
# fetches after its first frame: tinyvet-rest.data (the later screens' pictures and the sounds)
# and tinyvet-2x.data (the 2x set), each with its loader (.js). Beside them the web app's
# manifest, its icons, the favicon and the service worker that keeps it all for offline play.
# app/web/ holds the page's entry, its HTML, its JS, the worker, the sound's worklet and the first
# screen's list.
# The browser tests (label "browser") load the page in Chromium, Firefox and WebKit; see
# tools/web/browser_test.py (the cases every engine runs) and tools/web/webapp_test.py.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS app/web/*.cpp)
add_executable(tinyvet ${WEB_SOURCES})
target_link_libraries(tinyvet PRIVATE tinyvet_game engine_sdl)
tinyvet_warnings(tinyvet)
set_target_properties(tinyvet PROPERTIES SUFFIX ".html")
set(TINYVET_WEB_PAGE_FILES ${CMAKE_SOURCE_DIR}/app/web/shell.html ${CMAKE_SOURCE_DIR}/app/web/page.js)
set(TINYVET_WEB_PACK ${CMAKE_SOURCE_DIR}/tools/web/pack_page.py)
set(TINYVET_WEB_FIRST_SCREEN ${CMAKE_SOURCE_DIR}/app/web/first_screen.txt)
set(TINYVET_WEB_DATA ${CMAKE_BINARY_DIR}/web-data)
find_file(TINYVET_FILE_PACKAGER file_packager.py
  PATHS /usr/share/emscripten/tools ${EMSCRIPTEN_ROOT_PATH}/tools NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(TINYVET_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
# The page's scripts are minified (tools/web/pack_page.py) by Debian's terser; the WebAssembly
# gets one more size pass by binaryen's wasm-opt after the link's own.
find_program(TINYVET_TERSER terser NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(TINYVET_WASM_OPT wasm-opt NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_custom_command(
  OUTPUT ${TINYVET_WEB_DATA}/stamp
  BYPRODUCTS ${CMAKE_BINARY_DIR}/tinyvet-rest.data ${CMAKE_BINARY_DIR}/tinyvet-rest.js
             ${CMAKE_BINARY_DIR}/tinyvet-2x.data ${CMAKE_BINARY_DIR}/tinyvet-2x.js
  COMMAND ${TINYVET_WEB_PYTHON} ${TINYVET_WEB_PACK} data --assets ${TINYVET_ASSET_DIR}
          --first ${TINYVET_WEB_FIRST_SCREEN} --out ${CMAKE_BINARY_DIR}
          --packager ${TINYVET_FILE_PACKAGER} --terser ${TINYVET_TERSER}
  DEPENDS ${TINYVET_ASSET_WORK}/assets.stamp ${TINYVET_WEB_PACK} ${TINYVET_WEB_FIRST_SCREEN}
  COMMENT "Packing the web page's pictures and sounds"
  VERBATIM)
add_custom_target(web_data DEPENDS ${TINYVET_WEB_DATA}/stamp)
# The assets are made by their own target only: a second target naming the generator's stamp
# would run the generator a second time, at once, into the same folder.
add_dependencies(web_data assets)
add_dependencies(tinyvet web_data)

# The first screen's files are named one by one, in the order of their names, so that every
# build packs them alike (given their folder, the packager takes the order the disk lists them in).
file(STRINGS ${TINYVET_WEB_FIRST_SCREEN} _tinyvet_first_names REGEX "^[^#]")
list(SORT _tinyvet_first_names)
set(_tinyvet_first_preloads "")
foreach(_name IN LISTS _tinyvet_first_names)
  string(STRIP "${_name}" _name)
  if(_name)
    list(APPEND _tinyvet_first_preloads "--preload-file=${TINYVET_WEB_DATA}/first/${_name}@/assets/${_name}")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TINYVET_WEB_FIRST_SCREEN})
target_link_options(tinyvet PRIVATE
  ${_tinyvet_first_preloads}
  "--shell-file=${CMAKE_SOURCE_DIR}/app/web/shell.html"
  "--js-library=${CMAKE_SOURCE_DIR}/app/web/page.js"
  "-sALLOW_MEMORY_GROWTH=1"
  "-sENVIRONMENT=web"
  # The later packages' loaders (tinyvet-rest.js, tinyvet-2x.js) add files after the start.
  "-sFORCE_FILESYSTEM=1"
  "-sEXPORTED_RUNTIME_METHODS=['addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile','FS_createPreloadedFile']"
  # Debian's emscripten 3.1.6 calls its HTML minifier wrongly; the page is small anyway.
  "-sMINIFY_HTML=0")
if(TARGET assets)
  add_dependencies(tinyvet assets)
  # The assets are packed at link time: new pictures or sounds make a new page.
  set_property(TARGET tinyvet APPEND PROPERTY LINK_DEPENDS
    ${TINYVET_WEB_DATA}/stamp ${TINYVET_WEB_PAGE_FILES})
endif()
# After the link: the WebAssembly made smaller again (emcc's own wasm-opt -Oz leaves a few kB;
# a third pass gains nothing), with the features the link used (MVP and mutable globals), then
# the sound's worklet, icons, manifest, service worker and the build's version in the page.
add_custom_command(TARGET tinyvet POST_BUILD
  COMMAND ${TINYVET_WASM_OPT} -Oz --mvp-features --enable-mutable-globals
          ${CMAKE_BINARY_DIR}/tinyvet.wasm -o ${CMAKE_BINARY_DIR}/tinyvet.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/app/web/sound_worklet.js ${CMAKE_BINARY_DIR}
  COMMAND ${TINYVET_WEB_PYTHON} ${TINYVET_WEB_PACK} offline --page ${CMAKE_BINARY_DIR}
          --icon-svg ${TINYVET_ASSET_WORK}/svg/tinyvet_icon.svg
          --worker ${CMAKE_SOURCE_DIR}/app/web/sw.js --terser ${TINYVET_TERSER}
  VERBATIM)
set_property(TARGET tinyvet APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/sw.js
  ${CMAKE_SOURCE_DIR}/app/web/sound_worklet.js ${TINYVET_WEB_PACK})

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
  # The same cases in each engine (browser.ENGINE.CASE), on a screen of pixel ratio 2 (a phone's;
  # WebKit is started at it with GDK_SCALE) and, where the name ends in _ratio1, of ratio 1; an
  # engine that cannot start on this machine, or a case that does not apply, exits 77 and shows
  # as skipped with its reason.
  foreach(engine chromium firefox webkit)
    set(cases level1_by_touch=level1=2 offline_start=offline=2 home_screen=home-screen=2
      touch_menu_to_level1_ratio1=touch=1)
    if(NOT engine STREQUAL "chromium")
      list(APPEND cases touch_menu_to_level1=touch=2)
    endif()
    foreach(triple IN LISTS cases)
      string(REPLACE "=" ";" triple "${triple}")
      list(GET triple 0 name)
      list(GET triple 1 case)
      list(GET triple 2 ratio)
      add_test(NAME browser.${engine}.${name}
        COMMAND ${browser_test} --engine ${engine} --ratio ${ratio} ${case})
      list(APPEND browser_tests browser.${engine}.${name})
    endforeach()
  endforeach()
  set_tests_properties(${browser_tests} PROPERTIES LABELS browser TIMEOUT 600
    SKIP_RETURN_CODE 77)
  # Level 1 played from the session plan taps the crawling lice where their loops pass, at the
  # game's own pace; three browsers drawing in software at once on a busy machine stall a page
  # long enough to miss one. These plays take turns.
  set_tests_properties(browser.chromium.level1_by_touch browser.firefox.level1_by_touch
    browser.webkit.level1_by_touch browser.autoplay_level1 PROPERTIES RESOURCE_LOCK browser_play)
  # The page as an app (offline, updates, screens, download, console): tests/web_page.cmake.
  include(${CMAKE_SOURCE_DIR}/tests/web_page.cmake)
  # The page's mix heard from the browser's sound server: tests/page_mix.cmake.
  include(${CMAKE_SOURCE_DIR}/tests/page_mix.cmake)
endif()
