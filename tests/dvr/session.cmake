# The DVR login and live stream pieces of the live session, and the scripted
# DVR that the session tests share.
add_library(pallux_fake_dvr STATIC ${CMAKE_CURRENT_SOURCE_DIR}/fake_dvr.cpp)
target_link_libraries(pallux_fake_dvr PUBLIC pallux_test_support pallux_platform)

pallux_add_gtest(dvr_session_tests THREADED
  SOURCES rsa_helper_test.cpp dvr_login_test.cpp live_stream_test.cpp
  LIBS pallux_dvr pallux_fake_dvr pallux_test_support)
