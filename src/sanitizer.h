// Copyright 2026 The tovimar Authors.
// Whether the build runs under AddressSanitizer, as gcc and clang each say
// it: then a line dropped is poisoned and every kept line has a buffer of
// its own, so that a view read after its line is reported.

#ifndef TOVIMAR_SANITIZER_H_
#define TOVIMAR_SANITIZER_H_

#if defined(__SANITIZE_ADDRESS__)
#define TOVIMAR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIMAR_ADDRESS_SANITIZER 1
#endif
#endif

#endif  // TOVIMAR_SANITIZER_H_
