# The web page's loop and address options, tested natively: the loop is in the SDL backend,
# the options come from the page's own sources.
if(TARGET web_page_test)
  target_sources(web_page_test PRIVATE ${CMAKE_SOURCE_DIR}/app/web/page_options.cpp)
  target_link_libraries(web_page_test PRIVATE engine_sdl)
endif()
