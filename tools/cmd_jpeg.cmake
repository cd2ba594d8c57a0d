# `pallux-tool jpeg` uses the snapshot encoder of media/.
list(APPEND PALLUX_TOOL_LIBS pallux_media)
