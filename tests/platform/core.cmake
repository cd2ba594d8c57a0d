pallux_add_gtest(platform_core_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/named_mutex_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/time_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paths_trace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/single_instance_test.cpp
  LIBS pallux_platform)
