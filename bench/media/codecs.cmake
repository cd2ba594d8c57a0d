# The snapshot encoder against libjpeg-turbo (quality 100, 4:2:0) on the same
# pictures.
pkg_check_modules(PALLUX_BENCH_LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
add_executable(jpeg_bench ${CMAKE_CURRENT_LIST_DIR}/jpeg_bench.cpp)
target_link_libraries(jpeg_bench PRIVATE pallux_media PkgConfig::PALLUX_BENCH_LIBJPEG benchmark::benchmark
                      benchmark::benchmark_main)
