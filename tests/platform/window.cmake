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
pallux_add_gtest(platform_dialog_tests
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
