# Compiler warnings, sanitizers and output folders shared by every target.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
if(PALLUX_WERROR)
  add_compile_options(-Werror)
endif()

if(PALLUX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PALLUX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(PALLUX_SANITIZE)
  message(FATAL_ERROR "PALLUX_SANITIZE must be empty, address or thread")
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Fuzzing: every library is instrumented for coverage, so the fuzzers see
# inside the code they drive; only fuzz targets link libFuzzer's main.
if(PALLUX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
