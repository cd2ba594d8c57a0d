# The live view: its rules on a headless menu bar, and the whole view driven
# against pallux-sim's DVR in-process.
if(TARGET pallux_shell AND TARGET pallux_channel_view AND TARGET pallux_sim_dvr)
  pallux_add_gtest(live_view_rules_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_view_rules_test.cpp
    LIBS pallux_shell)
  pallux_add_gtest(live_view_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_view_test.cpp
    LIBS pallux_shell pallux_sim_dvr pallux_test_support
    THREADED
    TIMEOUT 300)
endif()
