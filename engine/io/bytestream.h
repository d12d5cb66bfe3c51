// Byte sources and sinks under PassInput and PassOutput: files, and anything a test supplies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/safefile.h"

namespace veskor {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to max bytes into buf; 0 only at the end. Errors throw FileError.
  virtual std::size_t Read(std::uint8_t* buf, std::size_t max) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // All n bytes, or a FileError.
  virtual void Write(const std::uint8_t* data, std::size_t n) = 0;
};

// A file opened for reading; closed by the destructor.
class FileSource final : public ByteSource {
 public:
  // Throws FileError naming path when the file cannot be opened or is a directory.
  explicit FileSource(std::string path);

  std::size_t Read(std::uint8_t* buf, std::size_t max) override;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  FileDescriptor fd_;
};

// A file created, or emptied if it exists, for writing.
class FileSink final : public ByteSink {
 public:
  // Throws FileError naming path when the file cannot be created.
  explicit FileSink(std::string path);

  void Write(const std::uint8_t* data, std::size_t n) override;
  // Closes the file; a failing close (a delayed write error) throws FileError.
  void Close();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  FileDescriptor fd_;
};

// Standard input or output, or any descriptor the caller owns; never closed here.
class DescriptorSource final : public ByteSource {
 public:
  DescriptorSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override;

 private:
  int fd_;
  std::string name_;
};

class DescriptorSink final : public ByteSink {
 public:
  DescriptorSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void Write(const std::uint8_t* data, std::size_t n) override;

 private:
  int fd_;
  std::string name_;
};

}  // namespace veskor
