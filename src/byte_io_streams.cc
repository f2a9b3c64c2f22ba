// Copyright 2026 The tovimar Authors.
// Reading and writing the streams of callers that have them: a file of
// its own, so that a program that passes none links nothing of iostreams
// and sets up no locale as it starts.

#include <istream>
#include <ostream>
#include <streambuf>

#include "byte_io.h"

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

ByteSource::ByteSource(std::streambuf& buffer)
    : from_(&buffer), read_(&read_buffer) {}

ByteSource::ByteSource(std::istream& stream) : ByteSource(*stream.rdbuf()) {}

ByteSink::ByteSink(std::ostream& stream) : to_(&stream), write_(&write_stream) {}
