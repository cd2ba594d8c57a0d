# The pallux-sim program: option parsing over the simulator's libraries.
add_executable(pallux-sim ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(pallux-sim PRIVATE pallux_sim_dvr pallux_platform)
