# In the web build (cmake/Web.cmake includes this file): the page's mix in every engine,
# recorded from each browser's private PulseAudio null sink while Level 1 is played by touch and
# the sound is turned off, and held to the window's figures; and the title music going on with
# no gap through frames that hold the page's thread for 50 ms, and held while the page is
# hidden (tools/web/page_mix_test.py).
# Skipped (exit 77) where the engine or a sound server cannot start here.
if(EMSCRIPTEN AND TINYVET_BUILD_TESTS)
  set(page_mix_test ${TINYVET_BROWSER_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/page_mix_test.py
    --page ${CMAKE_BINARY_DIR} --native ${TINYVET_NATIVE_PROGRAM}
    --out ${CMAKE_BINARY_DIR}/browser-test)
  foreach(engine chromium firefox webkit)
    add_test(NAME browser.${engine}.page_mix COMMAND ${page_mix_test} --engine ${engine} mix)
    add_test(NAME browser.${engine}.page_sound_stall
      COMMAND ${page_mix_test} --engine ${engine} stall)
    # Level 1 by touch at the game's own pace, as the other session plays.
    set_tests_properties(browser.${engine}.page_mix browser.${engine}.page_sound_stall
      PROPERTIES LABELS browser TIMEOUT 600 SKIP_RETURN_CODE 77 RESOURCE_LOCK browser_play)
    # The stalls are the page's own: other browsers drawing at the same time would hold the
    # sound's thread too (with four at once a 50 ms stall took 64 ms and the queue ran dry).
    set_tests_properties(browser.${engine}.page_sound_stall PROPERTIES RUN_SERIAL TRUE)
  endforeach()
  # The sound held while the page's tab is left for another (Chromium's protocol opens tabs).
  add_test(NAME browser.chromium.page_sound_hidden
    COMMAND ${page_mix_test} --engine chromium hidden)
  set_tests_properties(browser.chromium.page_sound_hidden PROPERTIES LABELS browser TIMEOUT 300
    SKIP_RETURN_CODE 77)
endif()
