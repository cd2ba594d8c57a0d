// CText: a small heap-backed 8-bit string for file paths and digit strings.
//
// The buffer is owned; it is null exactly when m_BufSize is 0. A string's
// length is strlen of the buffer (0 without one). Programming errors (a null
// C string) are traced as "*** ASSERTION FAILED in cfile ..." and the
// operation is skipped. Not thread-safe; one owner.
#pragma once

namespace pallux {

class CText {
 public:
  CText();
  explicit CText(char c);           // "c"
  explicit CText(int capacity);     // an empty string with that many bytes (none below 1)
  CText(const char* lpString);      // NOLINT: converts like the C string it copies
  CText(const CText& other);
  virtual ~CText();

  CText& operator=(const CText& other);
  CText& operator+=(const CText& other);
  friend CText operator+(const CText& a, const CText& b);

  friend bool operator<(const CText& a, const CText& b);
  friend bool operator>(const CText& a, const CText& b);
  friend bool operator==(const CText& a, const CText& b);
  friend bool operator>=(const CText& a, const CText& b);
  friend bool operator<=(const CText& a, const CText& b);

  // First index >= start where lpFind matches, or -1.
  virtual int Find(const char* lpFind, int start = 0) const;
  // Last index of ch, or -1.
  virtual int ReverseFind(char ch) const;
  // Writes ch at i inside the buffer; the last byte of the buffer stays the
  // terminator, so the string can never lose its end.
  virtual void SetAt(int i, char ch);
  // The character at i, or ' ' past the end.
  virtual char GetAt(int i) const;
  virtual CText Left(int n) const;
  virtual CText Right(int n) const;
  virtual CText Mid(int start, int count) const;
  // At least n bytes to write into (n >= 1 and above the capacity: a new,
  // empty buffer of n bytes). The caller writes a NUL-terminated string.
  virtual char* GetBuffer(int n);
  virtual void Empty();
  virtual void MakeLower();
  virtual void MakeUpper();

  int GetLength() const;
  bool IsEmpty() const { return GetLength() == 0; }
  int GetBufSize() const { return m_BufSize; }
  // The text for reading; a string without buffer gets a 16-byte empty one.
  const char* GetString();
  // The text for reading without allocating ("" without buffer).
  const char* c_str() const { return m_pBuffer ? m_pBuffer : ""; }

 private:
  void Assign(const char* text, int length);
  void Free();

  int m_BufSize = 0;
  char* m_pBuffer = nullptr;
};

}  // namespace pallux
