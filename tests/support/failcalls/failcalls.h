/* The settings of libfailcalls.so, a library that a test preloads (LD_PRELOAD) into a process to make one
 * call of a system or stdio function fail, and to count the calls of a plain run. All come from the
 * process's environment:
 *
 *   FAILCALLS_CALL=name   the call that fails. A name covers its 64-bit, `at` and fortified forms:
 *                         open (open, openat, creat; an open with O_TMPFILE is `tmpfile`), tmpfile
 *                         (and tmpfile()), mkostemp (mkstemp, mkostemp, mkstemps, mkostemps), read, pread,
 *                         write, pwrite, fallocate (and posix_fallocate), ftruncate, fchmod, fchown, rename
 *                         (rename, renameat, renameat2), unlink (unlink, unlinkat), close, lstat, stat,
 *                         fstat, fstatat, statx, readlink (and readlinkat), fopen (and fdopen), fread,
 *                         fwrite, fflush, fclose, fsync, fdatasync, syncfs, flock, poll, link (link,
 *                         linkat), opendir (and fdopendir), readdir, dlopen, realpath, getcwd, access
 *                         (and faccessat).
 *   FAILCALLS_AT=N        the Nth call of that name (from 1) fails; 1 when unset.
 *   FAILCALLS_TIMES=K     K calls fail from the Nth; 1 when unset.
 *   FAILCALLS_ERRNO=E     the errno, by the C library's name for it (EIO, EINTR, ENOSPC, EAGAIN, EOPNOTSUPP,
 *                         ...) or by number; EIO when unset. Any other text stops the process.
 *   FAILCALLS_PATH=text   only calls whose path, or the path its descriptor, folder or stream was opened
 *                         under, holds the text are counted (and may fail).
 *   FAILCALLS_COUNTS=file at exit the process writes there one line "name count" for every name: the calls
 *                         it made that were counted.
 *
 * A failed call does what the real one does on that errno: -1, NULL, 0 items with the stream's error
 * indicator set, posix_fallocate's answer. It does not reach the real function, except close and fclose,
 * which Linux and the C library let go of whatever they answer. A failed dlopen leaves in dlerror the text
 * of a load of a missing file named after the errno. A dlopen of a bare name through this library is not
 * searched in the caller's run path, only in the process's.
 *
 * Under AddressSanitizer the sanitizer's runtime must come first; set ASAN_OPTIONS=verify_asan_link_order=0
 * beside the preload. */
#pragma once
