// The directory names of the Options dialog and the directory browser: the name rule, the
// exists test, the creation of a directory, and how a typed name becomes the one stored.
#pragma once

#include <string>
#include <string_view>

#include "engine/io/paths.h"

namespace veskor {

// The directory-name rule without its warning. Dos: a drive letter, colon and backslash, then
// components of at most 8 characters of the allowed set (a last one without a backslash behind
// it is not measured), no blank, no two backslashes in a row.
// Posix: absolute, at most PathTextMax bytes, no two slashes in a row, no component longer than
// 255 bytes, no NUL or other control byte.
bool IsValidDirectoryName(std::string_view path, PathStyle style = kNativePathStyle);

// Whether text names an existing directory, as the dialogs test it: one trailing separator is
// ignored. Empty text names none; in the Posix style "/" is the root.
bool NamesExistingDirectory(std::string_view text, PathStyle style = kNativePathStyle);

// Creates dir with every missing parent; raises FileError when that fails (the directories
// already made stay).
void ForceDirectories(const std::string& dir);

// Posix: a relative name joined to the process's current directory, without "." and ".."
// steps, so that it names the same directory at the next start; an absolute or empty one
// unchanged. Dos: unchanged.
std::string AbsoluteDirectoryName(std::string_view text, PathStyle style = kNativePathStyle);

// The name a chosen directory is stored under, with one trailing separator: upper-cased in the
// Dos style, its letters kept in the Posix style, where case names another directory. A text of
// PathTextMax bytes or more is cut to that and gets none (no file fits in such a directory).
std::string StoredDirectoryName(std::string_view text, PathStyle style = kNativePathStyle);

// The name a missing directory is asked about, checked and stored under: StoredDirectoryName,
// but empty for an empty text in the Posix style (an empty field never means the root), and
// for a text that would not fit a path with its trailing separator.
std::string NewDirectoryName(std::string_view text, PathStyle style = kNativePathStyle);

}  // namespace veskor
