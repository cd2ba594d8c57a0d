# The live view's channel layout: which entries the camera list holds, view
# codes, focus cell movement and zoom (pure), and the drawing of the picture,
# caption, focus frame and status screen (needs the window layer).
add_library(pallux_channel STATIC ${CMAKE_CURRENT_LIST_DIR}/channel_layout.cpp)
target_include_directories(pallux_channel PUBLIC ${PROJECT_SOURCE_DIR})

if(TARGET pallux_window AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/channel_draw.cpp)
  add_library(pallux_channel_draw STATIC ${CMAKE_CURRENT_LIST_DIR}/channel_draw.cpp)
  target_link_libraries(pallux_channel_draw PUBLIC pallux_channel pallux_window)
endif()
