# `pallux-tool adpcm` uses the ADPCM codec of media/.
list(APPEND PALLUX_TOOL_LIBS pallux_media)
