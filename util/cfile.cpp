/*
 * Implements CFile over one owned stdio stream: Open closes any previous stream first, and every
 * other call returns 0 or does nothing while no stream is open.
 */
#include "util/cfile.h"

namespace pallux {

CFile::~CFile() { Close(); }

int CFile::Open(const CText& path, unsigned flags) {
  Close();
  const bool writing = (flags & (modeWrite | modeCreate)) != 0;
  m_pStream = std::fopen(path.c_str(), writing ? "wb" : "rb");
  if (!m_pStream) return 0;
  m_Path = path;
  return 1;
}

void CFile::Close() {
  if (m_pStream) std::fclose(m_pStream);
  m_pStream = nullptr;
}

size_t CFile::Read(void* buffer, size_t size) {
  if (!m_pStream || !buffer) return 0;
  // size is the item size and the count is 1, so fread returns 1 only when all bytes arrived and 0
  // on a short read.
  return std::fread(buffer, size, 1, m_pStream);
}

size_t CFile::Write(const void* buffer, size_t size) {
  if (!m_pStream || !buffer) return 0;
  return std::fwrite(buffer, size, 1, m_pStream);
}

int CFile::SeekToBegin() { return Seek(0, 0); }

int CFile::SeekToEnd() { return Seek(0, 2); }

int CFile::Seek(long offset, int origin) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!m_pStream || origin < 0 || origin > 2) return 0;
  return std::fseek(m_pStream, offset, whence[origin]) == 0 ? 1 : 0;
}

long CFile::GetPosition() {
  if (!m_pStream) return 0;
  const long at = std::ftell(m_pStream);
  return at < 0 ? 0 : at;
}

long CFile::GetLength() {
  if (!m_pStream) return 0;
  // Saves the position, seeks to the end to read it as the length, then seeks back so reads
  // continue where they left off.
  const long at = GetPosition();
  if (!SeekToEnd()) return 0;
  const long length = GetPosition();
  std::fseek(m_pStream, at, SEEK_SET);
  return length;
}

}  // namespace pallux
