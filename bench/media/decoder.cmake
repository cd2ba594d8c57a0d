# Decoding recorder streams through the front end against FFmpeg's
# libavcodec MPEG-4 decoder (single thread), on the same frames.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale)
add_executable(decode_bench ${CMAKE_CURRENT_LIST_DIR}/decode_bench.cpp ${PROJECT_SOURCE_DIR}/tests/media/decoder_fixture.cpp)
target_link_libraries(decode_bench PRIVATE pallux_media pallux_sim_frames PkgConfig::LIBAV benchmark::benchmark benchmark::benchmark_main)
