list(APPEND PALLUX_TOOL_LIBS pallux_ptz)
