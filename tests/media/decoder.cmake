# The decoder front end: frame envelope, VOL header rewriting, decoding
# through xvidcore against the library's own decode, the privacy mask.
pallux_add_gtest(media_decoder_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decoder_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decoder_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vol_header_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decoder_mask_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decoder_frame_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/video_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tool_decode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/yuv_to_bgr_test.cpp
  LIBS pallux_media pallux_sim_frames)
# The tool test runs pallux-tool decode.
target_compile_definitions(media_decoder_test PRIVATE PALLUX_TOOL_PATH="$<TARGET_FILE:pallux-tool>")
add_dependencies(media_decoder_test pallux-tool)

# The envelope sources are compiled into the fuzzer itself so that libFuzzer
# sees their coverage (the media library is built without it).
pallux_add_fuzzer(media_decoder_fuzz
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decoder_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/media/decoder_frame.cpp
    ${PROJECT_SOURCE_DIR}/media/decoder_mask.cpp
    ${PROJECT_SOURCE_DIR}/media/vol_header.cpp
  LIBS
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz_corpus)
if(TARGET media_decoder_fuzz)
  target_include_directories(media_decoder_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
endif()

# Decompress end to end, the library included.
pallux_add_fuzzer(media_video_decoder_fuzz
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/video_decoder_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/media/video_decoder.cpp
    ${PROJECT_SOURCE_DIR}/media/decoder_frame.cpp
    ${PROJECT_SOURCE_DIR}/media/decoder_mask.cpp
    ${PROJECT_SOURCE_DIR}/media/vol_header.cpp
    ${PROJECT_SOURCE_DIR}/media/yuv_to_bgr.cpp
  LIBS xvidcore
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz_corpus)
if(TARGET media_video_decoder_fuzz)
  target_include_directories(media_video_decoder_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
endif()
