// Copyright 2026 The tovimar Authors.
// Where the bytes of a run come from and where they go: files, texts held
// in memory, or the streams of callers that have them. Reading and writing
// through these builds nothing of iostreams, and so no locale, whose
// set-up costs more than converting a small header.

#ifndef TOVIMAR_BYTE_IO_H_
#define TOVIMAR_BYTE_IO_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>

/// Something bytes are read from in blocks.
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  /// Reads at most `size` bytes into `into`; returns how many, 0 once
  /// nothing more can be read.
  virtual size_t read(char* into, size_t size) = 0;
};

/// Something bytes are written to.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  /// Writes the `size` bytes at `data`.
  virtual void write(const char* data, size_t size) = 0;
};

/// Reads a text held in memory, a copy of its own.
class TextReader final : public ByteReader {
 public:
  explicit TextReader(std::string text) : text_(std::move(text)) {}
  size_t read(char* into, size_t size) override;

 private:
  std::string text_;
  size_t pos_ = 0;
};

/// Gathers what is written in a text held in memory.
class TextWriter final : public ByteWriter {
 public:
  void write(const char* data, size_t size) override;
  std::string text;  ///< what was written, in order
};

/// Where bytes are read from: a ByteReader, or the block reads of a stream
/// buffer. A view, copied by value: what it reads must outlive it. Made
/// from either where one is asked for, so callers that have a stream pass
/// it as it is.
class ByteSource {
 public:
  ByteSource(ByteReader& reader) : from_(&reader), read_(&read_reader) {}
  ByteSource(std::streambuf& buffer);
  /// Reads the buffer of `stream`, whatever its state.
  ByteSource(std::istream& stream);

  /// Reads at most `size` bytes into `into`; returns how many, 0 once
  /// nothing more can be read.
  size_t read(char* into, size_t size) { return read_(from_, into, size); }

 private:
  static size_t read_reader(void* from, char* into, size_t size);
  void* from_;
  size_t (*read_)(void* from, char* into, size_t size);
};

/// Where bytes are written: a ByteWriter or an output stream (the
/// streams' side is in byte_io_streams.cc). A view,
/// copied by value: what it writes to must outlive it; made from either
/// where one is asked for.
class ByteSink {
 public:
  ByteSink(ByteWriter& writer) : to_(&writer), write_(&write_writer) {}
  ByteSink(std::ostream& stream);

  /// Writes the `size` bytes at `data`.
  void write(const char* data, size_t size) { write_(to_, data, size); }

 private:
  static void write_writer(void* to, const char* data, size_t size);
  void* to_;
  void (*write_)(void* to, const char* data, size_t size);
};

#endif  // TOVIMAR_BYTE_IO_H_
