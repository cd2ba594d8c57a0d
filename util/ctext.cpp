/*
 * Implements CText's owned buffer: m_BufSize is its capacity, the length is always recomputed with
 * strlen, and Assign and operator+= allocate only when the text does not fit. Allocation uses
 * nothrow new; when it fails, Assign leaves the string without a buffer and operator+= leaves it
 * unchanged. Comparisons order a string without a buffer before any string with one, even an empty
 * one. A null argument or a missing buffer in Find and ReverseFind goes through PALLUX_CHECK, and
 * the call returns -1.
 */
#include "util/ctext.h"

#include <cctype>
#include <cstring>
#include <new>

#include "platform/trace.h"

namespace pallux {
namespace {

constexpr const char* kUnit = "cfile";
constexpr int kReaderBufferSize = 16;

int Length(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// strcmp, with a string without buffer before any string with one.
int Compare(const char* a, const char* b) {
  // One or both null: null against "" gives -1, "" against null gives 1, and null against null
  // gives 0.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return std::strcmp(a, b);
}

}  // namespace

CText::CText() = default;

CText::CText(char c) {
  // CText('\0') gets a 2-byte buffer but has length 0.
  m_pBuffer = new (std::nothrow) char[2]{c, '\0'};
  if (m_pBuffer) m_BufSize = 2;
}

CText::CText(int capacity) {
  if (capacity < 1) return;
  m_pBuffer = new (std::nothrow) char[capacity];
  if (!m_pBuffer) return;
  m_pBuffer[0] = '\0';
  m_BufSize = capacity;
}

CText::CText(const char* lpString) {
  if (!PALLUX_CHECK(kUnit, lpString)) return;
  Assign(lpString, Length(lpString));
}

// Copying an empty string that has no buffer leaves this one without a buffer too.
CText::CText(const CText& other) { Assign(other.m_pBuffer, other.GetLength()); }

CText::~CText() { Free(); }

void CText::Free() {
  delete[] m_pBuffer;
  m_pBuffer = nullptr;
  m_BufSize = 0;
}

// Copies `length` characters into the own buffer, keeping it when it is big
// enough; on allocation failure the string has no buffer.
void CText::Assign(const char* text, int length) {
  // Emptying keeps any existing buffer for reuse instead of freeing it.
  if (length == 0) {
    Empty();
    return;
  }
  // E.g. an 8-byte buffer takes up to 7 characters in place; 8 characters need a new 9-byte
  // buffer, and the old text is discarded first.
  if (m_BufSize < length + 1) {
    Free();
    m_pBuffer = new (std::nothrow) char[length + 1];
    if (!m_pBuffer) return;
    m_BufSize = length + 1;
  }
  std::memmove(m_pBuffer, text, static_cast<size_t>(length));
  m_pBuffer[length] = '\0';
}

CText& CText::operator=(const CText& other) {
  if (this != &other) Assign(other.m_pBuffer, other.GetLength());
  return *this;
}

CText& CText::operator+=(const CText& other) {
  const int own = GetLength();
  const int add = other.GetLength();
  // An empty string simply takes a copy of other.
  if (own == 0) return *this = other;
  if (add == 0) return *this;
  if (m_BufSize < own + add + 1) {
    char* grown = new (std::nothrow) char[own + add + 1];
    if (!grown) return *this;
    std::memcpy(grown, m_pBuffer, static_cast<size_t>(own));
    delete[] m_pBuffer;
    m_pBuffer = grown;
    m_BufSize = own + add + 1;
  }
  // memmove: `other` may be this very string.
  std::memmove(m_pBuffer + own, other.m_pBuffer, static_cast<size_t>(add));
  m_pBuffer[own + add] = '\0';
  return *this;
}

CText operator+(const CText& a, const CText& b) {
  // A missing buffer on either side yields a copy of the other side, or an empty string without a
  // buffer when both are missing.
  if (!b.m_pBuffer) return a.m_pBuffer ? CText(a) : CText();
  if (!a.m_pBuffer) return CText(b);
  CText joined(a);
  joined += b;
  return joined;
}

bool operator<(const CText& a, const CText& b) { return Compare(a.m_pBuffer, b.m_pBuffer) < 0; }
bool operator>(const CText& a, const CText& b) { return Compare(a.m_pBuffer, b.m_pBuffer) > 0; }
bool operator==(const CText& a, const CText& b) { return Compare(a.m_pBuffer, b.m_pBuffer) == 0; }
bool operator>=(const CText& a, const CText& b) { return Compare(a.m_pBuffer, b.m_pBuffer) >= 0; }
bool operator<=(const CText& a, const CText& b) { return Compare(a.m_pBuffer, b.m_pBuffer) <= 0; }

int CText::Find(const char* lpFind, int start) const {
  if (!PALLUX_CHECK(kUnit, lpFind) || !PALLUX_CHECK(kUnit, m_pBuffer)) return -1;
  const int length = GetLength();
  const int findLength = Length(lpFind);
  if (start < 0) start = 0;
  // An empty search string or an empty text never matches, and a start at or past the end gives
  // -1.
  if (findLength == 0 || length == 0 || start >= length) return -1;
  // E.g. "abcabc".Find("c", 3) starts checking at index 3 and returns 5.
  for (int i = start; i + findLength <= length; ++i) {
    if (std::memcmp(m_pBuffer + i, lpFind, static_cast<size_t>(findLength)) == 0) return i;
  }
  return -1;
}

int CText::ReverseFind(char ch) const {
  if (!PALLUX_CHECK(kUnit, m_pBuffer)) return -1;
  const char* at = std::strrchr(m_pBuffer, ch);
  // strrchr would find the terminator when searching for '\0'; that case is turned into -1.
  return at && ch != '\0' ? static_cast<int>(at - m_pBuffer) : -1;
}

void CText::SetAt(int i, char ch) {
  // Bounds come from the buffer size, not the length, so a '\0' written inside the text shortens
  // it.
  if (!m_pBuffer || i < 0 || i >= m_BufSize) return;
  if (i == m_BufSize - 1 && ch != '\0') return;  // the terminator stays
  m_pBuffer[i] = ch;
}

char CText::GetAt(int i) const {
  if (i < 0 || i >= GetLength()) return ' ';
  return m_pBuffer[i];
}

CText CText::Left(int n) const {
  const int length = GetLength();
  if (length == 0 || n <= 0) return CText();
  if (n >= length) return *this;
  CText part;
  part.Assign(m_pBuffer, n);
  return part;
}

CText CText::Right(int n) const {
  const int length = GetLength();
  if (length == 0 || n <= 0) return CText();
  if (n >= length) return *this;
  CText part;
  part.Assign(m_pBuffer + length - n, n);
  return part;
}

CText CText::Mid(int start, int count) const {
  const int length = GetLength();
  if (length == 0 || start < 0 || start >= length || count <= 0) return CText();
  if (count > length - start) count = length - start;
  CText part;
  part.Assign(m_pBuffer + start, count);
  return part;
}

char* CText::GetBuffer(int n) {
  // Growing discards the old text and starts empty; a request within the capacity returns the
  // existing buffer with its text, and n < 1 on a string without a buffer returns null.
  if (n >= 1 && n > m_BufSize) {
    Free();
    m_pBuffer = new (std::nothrow) char[n];
    if (m_pBuffer) {
      m_pBuffer[0] = '\0';
      m_BufSize = n;
    }
  }
  return m_pBuffer;
}

void CText::Empty() {
  if (m_pBuffer) {
    if (PALLUX_CHECK(kUnit, m_BufSize >= 1)) m_pBuffer[0] = '\0';
  } else {
    PALLUX_CHECK(kUnit, m_BufSize == 0);
  }
}

void CText::MakeLower() {
  for (int i = 0, n = GetLength(); i < n; ++i) {
    // The cast keeps bytes above 127 in the range that tolower accepts.
    m_pBuffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(m_pBuffer[i])));
  }
}

void CText::MakeUpper() {
  for (int i = 0, n = GetLength(); i < n; ++i) {
    m_pBuffer[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(m_pBuffer[i])));
  }
}

int CText::GetLength() const { return Length(m_pBuffer); }

const char* CText::GetString() {
  // A string without a buffer gets a 16-byte empty one, so the pointer returned afterwards is the
  // string's own buffer.
  if (!m_pBuffer) GetBuffer(kReaderBufferSize);
  return c_str();
}

}  // namespace pallux
