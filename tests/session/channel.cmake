# Channel layout and drawing of the live view.
pallux_add_gtest(channel_layout_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/channel_layout_test.cpp
  LIBS pallux_channel)
if(TARGET pallux_channel_draw AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/channel_draw_test.cpp)
  pallux_add_gtest(channel_draw_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/channel_draw_test.cpp
    LIBS pallux_channel_draw)
endif()
