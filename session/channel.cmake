# The live view's channel layout: which entries the camera list holds, view
# codes, focus cell movement and zoom (pure, pallux_channel); the drawing of
# the picture, caption, focus frame and status screen, and the glue that runs
# them on a session and its list box (both need the window layer).
add_library(pallux_channel STATIC ${CMAKE_CURRENT_LIST_DIR}/channel_layout.cpp)
target_include_directories(pallux_channel PUBLIC ${PROJECT_SOURCE_DIR})

if(TARGET pallux_window)
  add_library(pallux_channel_draw STATIC ${CMAKE_CURRENT_LIST_DIR}/channel_draw.cpp)
  target_link_libraries(pallux_channel_draw PUBLIC pallux_channel pallux_window pallux_platform)
  if(TARGET pallux_session)
    add_library(pallux_channel_view STATIC ${CMAKE_CURRENT_LIST_DIR}/channel_view.cpp)
    target_link_libraries(pallux_channel_view PUBLIC pallux_channel_draw pallux_session)
  endif()
endif()
