# `pallux-tool decode` uses the decoder front end of media/ and writes PNG with libpng.
find_package(PNG REQUIRED)
list(APPEND PALLUX_TOOL_LIBS pallux_media PNG::PNG)
