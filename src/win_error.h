// Copyright 2026 The tovimar Authors.
// Windows error codes as the errno values the messages are written from.

#ifndef TOVIMAR_WIN_ERROR_H_
#define TOVIMAR_WIN_ERROR_H_

/// Returns the errno value that describes the Windows error `code` (as
/// GetLastError gives it), so that strerror words the message as on POSIX
/// systems; EIO for a code without a near equivalent.
int errno_from_windows(unsigned long code);

#endif  // TOVIMAR_WIN_ERROR_H_
