# The audio output layer: the interface in audio_out.h, an SDL2 backend and a
# null (headless) backend. Only this library sees SDL's audio headers.
pkg_check_modules(PALLUX_AUDIO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(pallux_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl/audio_out_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless/audio_out_null.cpp
)
target_include_directories(pallux_audio PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pallux_audio PUBLIC pallux_platform PRIVATE PkgConfig::PALLUX_AUDIO_SDL2)
