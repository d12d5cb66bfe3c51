// The error that ends a pass: which file, and what went wrong with it.
#pragma once

#include <stdexcept>
#include <string>

namespace veskor {

class FileError : public std::runtime_error {
 public:
  // what() reads "<errorText>: <fileName>".
  FileError(std::string fileName, std::string errorText);

  const std::string& FileName() const { return fileName_; }
  const std::string& ErrorText() const { return errorText_; }

 private:
  std::string fileName_;
  std::string errorText_;
};

// The plain text for an errno value: "File not found", "File access denied", "Disk full",
// "Path not found", else the system's own text.
std::string FileErrorText(int errnoValue);

// Throws FileError for fileName with the text for errnoValue.
[[noreturn]] void ThrowFileError(const std::string& fileName, int errnoValue);

}  // namespace veskor
