// Copyright 2026 The tovimar Authors.
// How a path is spelled on the system the program is built for: on
// Windows a directory ends in '/' or '\', a drive letter starts an
// absolute path, and names ignore case; elsewhere '/' alone separates and
// case counts.

#ifndef TOVIMAR_PLATFORM_PATHS_H_
#define TOVIMAR_PLATFORM_PATHS_H_

#include <cstddef>
#include <string_view>

#ifdef _WIN32
inline constexpr bool kWindowsPaths = true;
#else
inline constexpr bool kWindowsPaths = false;
#endif

/// Returns true when `c` ends a directory's name in a path.
inline bool is_path_separator(char c) {
  return c == '/' || (kWindowsPaths && c == '\\');
}

/// Returns true when `path` starts with a drive letter and a colon, as
/// Windows paths may: "C:\tc", "c:user.h".
inline bool has_drive_letter(std::string_view path) {
  return kWindowsPaths && path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

/// Where the base name of `path` starts: after its last separator (or
/// after a drive letter's colon), 0 when it has none.
inline size_t base_name_start(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (is_path_separator(path[i - 1])) return i;
  return has_drive_letter(path) ? 2 : 0;
}

/// Returns true when `path` does not start from the current directory:
/// from the root, or from a drive.
inline bool is_absolute_path(std::string_view path) {
  return (!path.empty() && is_path_separator(path[0])) || has_drive_letter(path);
}

/// Returns true when `a` and `b` name one directory entry: the same bytes,
/// or on Windows the same letters in any case.
inline bool same_path_component(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (kWindowsPaths) {
      if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    }
    if (x != y) return false;
  }
  return true;
}

#endif  // TOVIMAR_PLATFORM_PATHS_H_
