# The live view (dialog 102) joins the shell when the window layer and the
# session's channel glue are built.
if(TARGET pallux_window AND TARGET pallux_channel_view)
  target_sources(pallux_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/live_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_view_menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_view_keys.cpp)
  target_link_libraries(pallux_shell PUBLIC pallux_channel_view)
  target_compile_definitions(pallux_shell PUBLIC PALLUX_HAS_LIVE_VIEW=1)
endif()
