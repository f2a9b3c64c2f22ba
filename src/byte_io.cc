// Copyright 2026 The tovimar Authors.

#include "byte_io.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>

size_t TextReader::read(char* into, size_t size) {
  const size_t n = std::min(size, text_.size() - pos_);
  std::memcpy(into, text_.data() + pos_, n);
  pos_ += n;
  return n;
}

namespace {

size_t read_buffer(void* from, char* into, size_t size) {
  const std::streamsize got =
      static_cast<std::streambuf*>(from)->sgetn(into, std::streamsize(size));
  return got > 0 ? size_t(got) : 0;
}

void write_stream(void* to, const char* data, size_t size) {
  static_cast<std::ostream*>(to)->write(data, std::streamsize(size));
}

}  // namespace

size_t ByteSource::read_reader(void* from, char* into, size_t size) {
  return static_cast<ByteReader*>(from)->read(into, size);
}

ByteSource::ByteSource(std::streambuf& buffer)
    : from_(&buffer), read_(&read_buffer) {}

ByteSource::ByteSource(std::istream& stream) : ByteSource(*stream.rdbuf()) {}

void ByteSink::write_writer(void* to, const char* data, size_t size) {
  static_cast<ByteWriter*>(to)->write(data, size);
}

ByteSink::ByteSink(std::ostream& stream) : to_(&stream), write_(&write_stream) {}
