// Copyright 2026 The tovimar Authors.

#include "dos_text.h"

#include <algorithm>
#include <cstring>

bool read_dos_line(DosLineReader& reader, std::string& line) {
  if (reader.ended) return false;
  if (!std::getline(reader.in, line)) {
    reader.ended = true;
    return false;
  }
  if (const void* z = std::memchr(line.data(), 0x1a, line.size())) {
    reader.ended = true;
    line.resize(static_cast<const char*>(z) - line.data());
    if (line.empty()) return false;  // Ctrl-Z at the start of a line
  }
  if (std::memchr(line.data(), '\r', line.size()) != nullptr)
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  return true;
}
