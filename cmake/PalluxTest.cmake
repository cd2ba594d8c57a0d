# pallux_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib... [THREADED] [TIMEOUT s])
# One GoogleTest program registered with CTest. THREADED tests carry the label
# "threaded" and are the ones the ThreadSanitizer build runs.
find_package(GTest REQUIRED)
include(GoogleTest)

add_custom_target(threaded_tests)

function(pallux_add_gtest name)
  cmake_parse_arguments(T "THREADED" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set(labels unit)
  if(T_THREADED)
    set(labels threaded)
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# pallux_add_fuzzer(NAME SOURCES a.cpp LIBS lib... [CORPUS dir])
# A libFuzzer target, built only with -DPALLUX_FUZZ=ON and clang. The test
# command runs each one for a bounded time (scripts/test.sh).
add_custom_target(fuzzers)
function(pallux_add_fuzzer name)
  if(NOT PALLUX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  add_dependencies(fuzzers ${name})
  if(F_CORPUS)
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${name}.corpus" "${F_CORPUS}\n")
  endif()
endfunction()
