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
  LIBS pallux_media pallux_sim_frames)

pallux_add_fuzzer(media_decoder_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decoder_fuzz.cpp
  LIBS pallux_media)
