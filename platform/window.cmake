# The window, drawing and menu layer with its SDL2 and headless backends.
pkg_check_modules(PALLUX_WINDOW_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(PALLUX_WINDOW_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PALLUX_WINDOW_PNG REQUIRED IMPORTED_TARGET libpng)

add_library(pallux_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compose.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menubar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless/headless_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl/sdl_backend.cpp
)
target_include_directories(pallux_window PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pallux_window
  PUBLIC pallux_platform
  PRIVATE PkgConfig::PALLUX_WINDOW_SDL2 PkgConfig::PALLUX_WINDOW_FREETYPE PkgConfig::PALLUX_WINDOW_PNG)
