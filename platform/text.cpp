/*
 * Converts text between the ANSI code page, UTF-8 and UTF-16 by running iconv with UTF-16LE bytes
 * as the middle form. Wide strings are packed into little-endian byte strings before conversion
 * and unpacked after it. The chosen code page is process-wide, guarded by a mutex, and read once
 * at the start of each conversion.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace pallux {
namespace {

std::mutex g_codePageMutex;
std::string g_codePage = "WINDOWS-1252";

// One conversion through iconv. `inUnit` is the size of one input unit to skip
// on a byte sequence the target cannot take; `replacement` is written instead.
std::string Convert(const char* to, const char* from, const char* in, size_t inBytes, size_t inUnit,
                    const std::string& replacement) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  char* src = const_cast<char*>(in);
  size_t srcLeft = inBytes;
  char buffer[1024];
  // Empty input never enters the loop and yields an empty string, as does a failed iconv_open.
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1)) break;
    // E2BIG only means the 1024-byte buffer filled; its contents were appended above, so the loop
    // goes on with a fresh buffer.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: skip one unit (a surrogate pair counts as two) and mark it.
    size_t skip = inUnit;
    if (inUnit == 2 && srcLeft >= 4) {
      const unsigned hi = static_cast<unsigned char>(src[0]) | static_cast<unsigned char>(src[1]) << 8;
      // hi is the little-endian unit at the failure point; a value in D800..DBFF is a high
      // surrogate, so the pair's four bytes are skipped together.
      if (hi >= 0xD800 && hi < 0xDC00) skip = 4;
    }
    // Clamped so that a trailing odd byte cannot step past the end.
    skip = skip < srcLeft ? skip : srcLeft;
    src += skip;
    srcLeft -= skip;
    out += replacement;
    // Resets iconv's shift state before the next chunk.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

std::u16string FromUtf16Bytes(const std::string& bytes) {
  // An odd trailing byte is dropped; each unit is read low byte first, then high byte.
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return out;
}

std::string ToUtf16Bytes(std::u16string_view wide) {
  std::string bytes(wide.size() * 2, '\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    bytes[2 * i] = static_cast<char>(wide[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(wide[i] >> 8);
  }
  return bytes;
}

const std::string kWideReplacement("\xFD\xFF", 2);  // U+FFFD in UTF-16LE

}  // namespace

bool SetAnsiCodePage(const std::string& name) {
  // The name is tested with a trial iconv_open before the lock is taken, so an unknown name leaves
  // the old page in force.
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  std::lock_guard lock(g_codePageMutex);
  g_codePage = name;
  return true;
}

std::string GetAnsiCodePage() {
  std::lock_guard lock(g_codePageMutex);
  return g_codePage;
}

std::u16string AnsiToWide(std::string_view ansi) {
  // Copied once, so a concurrent SetAnsiCodePage cannot change the page partway through.
  const std::string cp = GetAnsiCodePage();
  return FromUtf16Bytes(Convert("UTF-16LE", cp.c_str(), ansi.data(), ansi.size(), 1, kWideReplacement));
}

std::string WideToAnsi(std::u16string_view wide) {
  const std::string cp = GetAnsiCodePage();
  const std::string bytes = ToUtf16Bytes(wide);
  return Convert(cp.c_str(), "UTF-16LE", bytes.data(), bytes.size(), 2, "?");
}

std::u16string Utf8ToWide(std::string_view utf8) {
  return FromUtf16Bytes(Convert("UTF-16LE", "UTF-8", utf8.data(), utf8.size(), 1, kWideReplacement));
}

std::string WideToUtf8(std::u16string_view wide) {
  const std::string bytes = ToUtf16Bytes(wide);
  return Convert("UTF-8", "UTF-16LE", bytes.data(), bytes.size(), 2, "?");
}

// Goes through UTF-16, so invalid ANSI bytes come out as U+FFFD encoded in UTF-8.
std::string AnsiToUtf8(std::string_view ansi) { return WideToUtf8(AnsiToWide(ansi)); }

}  // namespace pallux
