# Tests of the window, drawing and menu layer (headless), and one run of the
# SDL backend under a display or Xvfb.
pallux_add_gtest(platform_window_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/window_loop_test.cpp
  LIBS pallux_window)
pallux_add_gtest(platform_draw_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/draw_test.cpp
  LIBS pallux_window)
pallux_add_gtest(platform_dialog_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/window_dialog_test.cpp
  LIBS pallux_window)
pallux_add_gtest(platform_menubar_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/window_menubar_test.cpp
  LIBS pallux_window)
pallux_add_gtest(platform_window_app_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/window_app_test.cpp
  LIBS pallux_window)
add_executable(window_sdl_probe ${CMAKE_CURRENT_LIST_DIR}/window_sdl_probe.cpp)
target_link_libraries(window_sdl_probe PRIVATE pallux_window)
set_target_properties(window_sdl_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
pallux_add_gtest(platform_sdl_window_tests TIMEOUT 60
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/window_sdl_test.cpp
  LIBS pallux_window)
target_compile_definitions(platform_sdl_window_tests PRIVATE PALLUX_SDL_PROBE="$<TARGET_FILE:window_sdl_probe>")
add_dependencies(platform_sdl_window_tests window_sdl_probe)
