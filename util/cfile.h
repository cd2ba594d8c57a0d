// CFile: a thin stdio file object that keeps the path it was opened with.
// Not thread-safe; one owner. Every operation on a closed file fails softly.
#pragma once

#include <cstdio>

#include "util/ctext.h"

namespace pallux {

class CFile {
 public:
  enum OpenFlags : unsigned { modeWrite = 1u << 0, modeCreate = 1u << 1 };

  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Write or create bit: opened for binary writing (truncated); otherwise for
  // binary reading. 1 on success, 0 otherwise. Closes an open file first.
  virtual int Open(const CText& path, unsigned flags);
  virtual void Close();
  // One fread of `size` bytes: 1 when all of them were read, else 0.
  virtual size_t Read(void* buffer, size_t size);
  // One fwrite of `size` bytes: 1 when all of them were written, else 0.
  virtual size_t Write(const void* buffer, size_t size);
  virtual int SeekToBegin();
  virtual int SeekToEnd();
  // origin 0 start, 1 current, 2 end; 1 on success, 0 otherwise.
  virtual int Seek(long offset, int origin);
  virtual long GetPosition();
  virtual long GetLength();

  bool IsOpen() const { return m_pStream != nullptr; }
  const CText& GetPath() const { return m_Path; }

 private:
  FILE* m_pStream = nullptr;
  CText m_Path;
};

}  // namespace pallux
