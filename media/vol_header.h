// The recorders' extended video object layer (VOL) header.
//
// The recorders' MPEG-4 encoder writes 40 extra bits (a 32-bit field and an
// 8-bit field) into every VOL header of rectangular shape, right after the
// marker bit that follows video_object_layer_height. A stock MPEG-4 decoder
// does not expect them, so the decoder front end deletes them before the
// library sees the header, and the simulator's recorder inserts them.
//
// All functions are pure byte work on buffers the caller owns; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallux::media {

inline constexpr size_t kVolExtensionBits = 40;
inline constexpr size_t kVolExtensionBytes = kVolExtensionBits / 8;
inline constexpr size_t kNoPosition = static_cast<size_t>(-1);

// Offset of the next byte-aligned start code (00 00 01 xx) at or after
// `from`, or kNoPosition when none starts within buf[from, len).
size_t NextStartCode(const uint8_t* buf, size_t len, size_t from);

// For a VOL header whose start code (00 00 01 2x) stands at buf[0]: the bit
// offset, counted from buf[0], just after the marker bit that follows
// video_object_layer_height; that is where the 40 extra bits stand.
// Returns kNoPosition when the header is not of rectangular shape, or when
// `len` bytes end before that point.
// `width` and `height` (when given) receive video_object_layer_width and
// video_object_layer_height.
size_t FindVolExtensionBit(const uint8_t* buf, size_t len, unsigned* width = nullptr, unsigned* height = nullptr);

// True when no rectangular VOL header in buf[from, len) before the first VOP
// start code (headers without the 40 extra bits) codes a picture wider or
// taller than `maxSide`.
bool VolSizesWithin(const uint8_t* buf, size_t len, size_t from, unsigned maxSide);

// Scans buf[from, len) for start codes, up to the first VOP start code
// (00 00 01 B6). Returns the offset of the first VOL start code found
// before it, or kNoPosition. *scanEnd (when given) receives the offset just
// past the VOP start code, or `len` when there is none.
size_t FindVolBeforeVop(const uint8_t* buf, size_t len, size_t from, size_t* scanEnd);

// Deletes the 40 extra bits of every rectangular VOL header in
// buf[from, len) that precedes the first VOP start code. The bytes move in
// place; returns the new length (len minus 5 for each header rewritten).
// A header too short to hold the 40 bits is left as it stands.
size_t StripVolExtensions(uint8_t* buf, size_t len, size_t from);

// Inserts 40 bits (`field32` then `field8`, most significant bit first) at
// bit offset `bitPos` of buf[0, len). `buf` must have room for len + 5
// bytes. Returns the new length, len + 5.
size_t InsertVolExtension(uint8_t* buf, size_t len, size_t bitPos, uint32_t field32, uint8_t field8);

}  // namespace pallux::media
