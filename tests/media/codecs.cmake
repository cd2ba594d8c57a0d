# Tests of the snapshot encoder, the ADPCM codec and the wave output player.
pkg_check_modules(PALLUX_TEST_LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)

pallux_add_gtest(media_jpeg_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jpeg_encoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jpeg_test_util.cpp
  LIBS pallux_media PkgConfig::PALLUX_TEST_LIBJPEG)

pallux_add_gtest(media_adpcm_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/adpcm_test.cpp
  LIBS pallux_media)

pallux_add_gtest(media_wave_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_feed_test.cpp
  LIBS pallux_media pallux_audio)

pallux_add_gtest(media_wave_threaded_tests THREADED TIMEOUT 60
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_threaded_test.cpp
  LIBS pallux_media pallux_audio)

pallux_add_gtest(media_codec_tool_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/codec_tool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jpeg_test_util.cpp
  LIBS pallux_media PkgConfig::PALLUX_TEST_LIBJPEG)
target_compile_definitions(media_codec_tool_tests PRIVATE PALLUX_TOOL_PATH="$<TARGET_FILE:pallux-tool>")
add_dependencies(media_codec_tool_tests pallux-tool)

# The codec sources are compiled into the fuzzer so that libFuzzer sees their
# coverage.
pallux_add_fuzzer(media_codecs_fuzz
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/codecs_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/media/adpcm.cpp
    ${PROJECT_SOURCE_DIR}/media/jpeg_encoder.cpp
    ${PROJECT_SOURCE_DIR}/media/jpeg_tables.cpp
  LIBS pallux_platform)
