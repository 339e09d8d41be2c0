# The web page's loop and address options, tested natively: the loop is in the SDL backend,
# the options come from the page's own sources.
if(TARGET web_page_test)
  target_sources(web_page_test PRIVATE ${CMAKE_SOURCE_DIR}/app/web/page_options.cpp
    ${CMAKE_SOURCE_DIR}/app/web/page_audio.cpp)
  target_link_libraries(web_page_test PRIVATE engine_sdl)
endif()

# In the web build (cmake/Web.cmake includes this file): the page as an app for tablets and
# phones (tools/web/webapp_test.py): offline after one visit, a new build replacing the old,
# phone and tablet screens, the first download, the manifest and a quiet console. Chromium's
# are browser.webapp_CASE; Firefox's and WebKit's browser.ENGINE.webapp_CASE, skipped (exit 77)
# where the engine cannot start or its protocol cannot do what the case needs.
if(EMSCRIPTEN AND TINYVET_BUILD_TESTS)
  set(webapp_test ${TINYVET_BROWSER_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/webapp_test.py
    --page ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/browser-test)
  foreach(case offline update screens first_download early_tap manifest quiet)
    add_test(NAME browser.webapp_${case} COMMAND ${webapp_test} ${case})
    set_tests_properties(browser.webapp_${case} PROPERTIES LABELS browser TIMEOUT 600)
    foreach(engine firefox webkit)
      add_test(NAME browser.${engine}.webapp_${case}
        COMMAND ${webapp_test} --engine ${engine} ${case})
      set_tests_properties(browser.${engine}.webapp_${case} PROPERTIES LABELS browser
        TIMEOUT 600 SKIP_RETURN_CODE 77)
    endforeach()
  endforeach()
endif()
