# The window's present read back from a virtual X display: the SDL backend and Xlib.
if(TARGET window_present_test)
  find_package(X11 REQUIRED)
  target_link_libraries(window_present_test PRIVATE engine_sdl X11::X11)
endif()
