// Copyright 2026 The tovimar Authors.

#include "byte_io.h"

#include <algorithm>
#include <cstring>

size_t TextReader::read(char* into, size_t size) {
  // pos_ never passes the text's size, so this cannot wrap; at the end n is 0.
  const size_t n = std::min(size, text_.size() - pos_);
  std::memcpy(into, text_.data() + pos_, n);
  pos_ += n;
  return n;
}

void TextWriter::write(const char* data, size_t size) { text.append(data, size); }

size_t ByteSource::read_reader(void* from, char* into, size_t size) {
  // The constructor stored a ByteReader pointer, so the cast must name exactly that type.
  return static_cast<ByteReader*>(from)->read(into, size);
}

void ByteSink::write_writer(void* to, const char* data, size_t size) {
  static_cast<ByteWriter*>(to)->write(data, size);
}

