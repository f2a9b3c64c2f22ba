// Copyright 2026 The tovimar Authors.
// Removal of C comments from header lines.

#ifndef TOVIMAR_COMMENTS_H_
#define TOVIMAR_COMMENTS_H_

#include <string>
#include <string_view>

/// Returns `line` with its comments removed, as the C compiler sees it: each
/// `/* ... */` becomes one blank and `//` drops the rest of the line.
/// `in_block` says on entry whether a `/*` comment is still open from an
/// earlier line and on return whether one is open at the end of this line.
/// The result views either `line` itself (no comment in it) or `scratch`.
std::string_view strip_comments(std::string_view line, bool& in_block,
                                std::string& scratch);

#endif  // TOVIMAR_COMMENTS_H_
