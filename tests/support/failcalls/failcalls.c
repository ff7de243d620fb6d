/* Preloaded into a process under test, makes the Nth call of one system or stdio function fail with one
 * errno, as a disk, NFS, FUSE or a signal would make it fail, and counts the calls of a plain run so that
 * a test knows which N to sweep. failcalls.h tells the settings. Written in C, with no allocation of its
 * own, so that it works beside a failing allocator and before the C++ runtime starts. */
#define _GNU_SOURCE
#include "failcalls.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The functions that can be counted and failed, as FAILCALLS_CALL and the counts file spell them.
   Variants share an entry: stat64 counts as stat, creat as open, mkstemp as mkostemp and
   posix_fallocate as fallocate. A new entry here gets its enum value and its text by itself, but
   counts nothing until a wrapper passes it to failsNow(). */
#define NAMES(X)                                                                                                 \
  X(open)                                                                                                        \
  X(tmpfile)                                                                                                     \
  X(mkostemp)                                                                                                    \
  X(read) X(pread) X(write) X(pwrite) X(fallocate) X(ftruncate) X(fchmod) X(fchown) X(rename) X(unlink) X(close) \
      X(lstat) X(stat) X(fstat) X(fstatat) X(statx) X(readlink) X(fopen) X(fread) X(fwrite) X(fflush) X(fclose)  \
          X(fsync) X(fdatasync) X(syncfs) X(flock) X(poll) X(link) X(opendir) X(readdir) X(dlopen) X(realpath)   \
              X(getcwd) X(access)

#define AS_ENUM(name) CALL_##name,
/* CALL_COUNT comes after the names and so is their number, which sizes the arrays below. */
enum Call { NAMES(AS_ENUM) CALL_COUNT };
#define AS_TEXT(name) #name,
/* Made from the same list as the enum, so callNames[CALL_read] is "read" whatever the order of the
   list. */
static const char *const callNames[CALL_COUNT] = {NAMES(AS_TEXT)};

/* Calls so far by kind, added to atomically because any thread may call. With a path setting, only
   the calls that match it are in here. */
static long counts[CALL_COUNT];
/* Set last in readSettings(), with release order: a thread that sees 1 also sees the settings
   stored before it. */
static int settingsRead;
/* The enum value of the function to fail; -1 equals none of them, so the run only counts. */
static int failing = -1;
/* The first call to fail, counted from 1, and how many in a row fail from there on. */
static long failAt, failTimes = 1;
static int failErrno = EIO;
/* Points into the environment, not to a copy. Null means that every call concerns the test, those
   without a known path included. */
static const char *pathText;
/* Compared with getpid() at exit to tell this process from a child it forked. */
static pid_t startingProcess;

/* Descriptors from 4096 up are not tracked, and a path keeps at most 255 bytes and its terminator.
   The table takes 4096 * 256 bytes, 1 MiB, as static storage, so that remembering a path never
   allocates. */
enum { TRACKED = 4096, PATH_BYTES = 256 };
/* The path each descriptor was opened with, as the caller gave it, so that read(fd) can be matched
   by path. An empty string stands for no known path. */
static char descriptorPaths[TRACKED][PATH_BYTES];

/* The errno of the setting: the C library's name for it (EIO, EINTR, EOPNOTSUPP, ...) or its number. Any
 * other text stops the process, which would otherwise fail its calls with no errno at all. */
static int errnoNamed(const char *text) {
  /* Asking the C library for each number's name saves a table here. It gives one name per number,
     so a second name for the same number is not found. */
  for (int error = 1; error < 4096; ++error) {
    const char *name = strerrorname_np(error);
    if (name && strcmp(name, text) == 0) return error;
  }
  char *end;
  const long number = strtol(text, &end, 10);
  /* The whole text must be a positive number: "5" is taken, while an empty text, "5x", "0" and
     "-1" go on to the message and the abort. */
  if (*text && !*end && number > 0) return (int)number;
  static const char said[] = "failcalls: FAILCALLS_ERRNO names no errno\n";
  /* Goes straight to the kernel, because write() is a wrapper of this library: it would enter
     readSettings() again, which has not finished, and come back here without end. */
  syscall(SYS_write, STDERR_FILENO, said, sizeof said - 1);
  abort();
}

/* Called from failsNow() at each counted call and not from the constructor, because other
   libraries may open or read files before this one's constructor has run. After the first time it
   costs one atomic load. */
static void readSettings(void) {
  if (__atomic_load_n(&settingsRead, __ATOMIC_ACQUIRE)) return;
  const char *call = getenv("FAILCALLS_CALL");
  /* A name that is not in the list leaves failing at -1, and the run then counts without failing
     anything. */
  if (call)
    for (int i = 0; i < CALL_COUNT; ++i)
      if (strcmp(callNames[i], call) == 0) failing = i;
  const char *at = getenv("FAILCALLS_AT");
  /* Naming a function without FAILCALLS_AT fails its first call. */
  failAt = at ? atol(at) : 1;
  const char *times = getenv("FAILCALLS_TIMES");
  if (times) failTimes = atol(times);
  const char *number = getenv("FAILCALLS_ERRNO");
  if (number) failErrno = errnoNamed(number);
  pathText = getenv("FAILCALLS_PATH");
  /* An empty setting counts as unset. Kept as it is, it would be found in every path but would
     still leave out the calls that have no path, such as poll. */
  if (pathText && !*pathText) pathText = NULL;
  __atomic_store_n(&settingsRead, 1, __ATOMIC_RELEASE);
}

/* Null for a descriptor out of range, which covers -1 and AT_FDCWD, and for one whose path was
   never remembered. */
static const char *pathOf(int fd) {
  return fd >= 0 && fd < TRACKED && descriptorPaths[fd][0] ? descriptorPaths[fd] : NULL;
}

/* Called with the result of an open, failed or not: -1 falls out at the first test. A null path
   clears the entry, and a new path replaces what an earlier use of the same number left. */
static void remember(int fd, const char *path) {
  if (fd < 0 || fd >= TRACKED) return;
  if (!path) {
    descriptorPaths[fd][0] = 0;
    return;
  }
  /* strncpy adds no terminator when the path fills the room, so the last byte is set by hand. Text
     beyond byte 255 of a path cannot match later calls on the descriptor. */
  strncpy(descriptorPaths[fd], path, PATH_BYTES - 1);
  descriptorPaths[fd][PATH_BYTES - 1] = 0;
}

/* A plain substring search in either path: "/data/a" also matches "/data/ab". With a path setting,
   a call whose paths are both null neither counts nor fails. */
static int matches(const char *first, const char *second) {
  if (!pathText) return 1;
  return (first && strstr(first, pathText)) || (second && strstr(second, pathText));
}

/* Counts the call when it concerns the paths asked about; answers whether it is one that fails. */
static int failsNow(enum Call call, const char *first, const char *second) {
  /* Must come first, since the match below needs pathText. */
  readSettings();
  if (!matches(first, second)) return 0;
  /* Each call gets a number of its own even when threads call at once, so exactly one call is the
     Nth. */
  const long number = __atomic_add_fetch(&counts[call], 1, __ATOMIC_RELAXED);
  /* With FAILCALLS_AT=3 and FAILCALLS_TIMES=2, calls 3 and 4 fail and call 5 goes through again.
     Failed calls count too, so a caller that retries moves on through the window. */
  if ((int)call != failing || number < failAt || number >= failAt + failTimes) return 0;
  errno = failErrno;
  return 1;
}

/* REAL declares a wrapper's pointer to the function it stands before, and FIND fills it at the
   first call that needs it. RTLD_NEXT looks only in the libraries after this one; a plain call by
   name would come back to the wrapper. Every spelling has a pointer of its own, because the
   parameters differ between them. */
#define REAL(name, result, params) static result(*real_##name) params;
#define FIND(name)                                                                    \
  do {                                                                                \
    if (!real_##name) real_##name = (__typeof__(real_##name))dlsym(RTLD_NEXT, #name); \
  } while (0)

/* Runs once, when the library is loaded. A forked child inherits the value but has another pid. */
__attribute__((constructor)) static void started(void) { startingProcess = getpid(); }

/* Pointers of their own for ended(): the wrappers' pointers are declared further down and stay
   null for functions the process never called. */
static int (*realOpenForCounts)(const char *, int, ...);
static ssize_t (*realWriteForCounts)(int, const void *, size_t);
static int (*realCloseForCounts)(int);

/* Usable only after ended() has found the real write. */
static void writeText(int fd, const char *text) { realWriteForCounts(fd, text, strlen(text)); }

/* The counts go out through the real calls, so that writing them neither counts nor fails. A child that
 * a fork made and that exits without exec leaves the parent's file alone. */
__attribute__((destructor)) static void ended(void) {
  const char *file = getenv("FAILCALLS_COUNTS");
  /* Without a file name nothing is written. */
  if (!file || !*file || getpid() != startingProcess) return;
  realOpenForCounts = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
  realWriteForCounts = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  realCloseForCounts = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (!realOpenForCounts || !realWriteForCounts || !realCloseForCounts) return;
  const int fd = realOpenForCounts(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (int i = 0; i < CALL_COUNT; ++i) {
    /* Room for the space, a sign, 19 digits, the newline and the terminator, 23 bytes in all. */
    char number[32];
    snprintf(number, sizeof number, " %ld\n", __atomic_load_n(&counts[i], __ATOMIC_RELAXED));
    /* One line per entry, such as "read 12". Functions that were never called are written with 0,
       so a reader finds every name. */
    writeText(fd, callNames[i]);
    writeText(fd, number);
  }
  realCloseForCounts(fd);
}

/* ---- opening ---- */

static int wantsMode(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

/* O_TMPFILE includes the bit of O_DIRECTORY, so the whole mask is compared: a test for any common
   bit would take the open of a folder for a temporary file. */
static enum Call openKind(int flags) { return (flags & O_TMPFILE) == O_TMPFILE ? CALL_tmpfile : CALL_open; }

/* The mode that follows the flags of an open that may create a file. */
#define MODE_AFTER(flags, mode)       \
  mode_t mode = 0;                    \
  if (wantsMode(flags)) {             \
    va_list args;                     \
    va_start(args, flags);            \
    mode = (mode_t)va_arg(args, int); \
    va_end(args);                     \
  }

/* The failure is decided before the real call, so a failed open creates and truncates nothing. The
   mode is read only when the flags call for one, as reading an argument that was not passed is
   undefined; otherwise 0 goes on, which the real function ignores. The errno of a real failure
   reaches the caller, since remember() does nothing for -1. */
#define OPEN_WRAPPER(name)                                \
  REAL(name, int, (const char *, int, ...))               \
  int name(const char *path, int flags, ...) {            \
    MODE_AFTER(flags, mode);                              \
    if (failsNow(openKind(flags), path, NULL)) return -1; \
    FIND(name);                                           \
    const int fd = real_##name(path, flags, mode);        \
    remember(fd, path);                                   \
    return fd;                                            \
  }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPENAT_WRAPPER(name)                                     \
  REAL(name, int, (int, const char *, int, ...))                 \
  int name(int dir, const char *path, int flags, ...) {          \
    MODE_AFTER(flags, mode);                                     \
    if (failsNow(openKind(flags), path, pathOf(dir))) return -1; \
    FIND(name);                                                  \
    const int fd = real_##name(dir, path, flags, mode);          \
    remember(fd, path);                                          \
    return fd;                                                   \
  }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

#define FORTIFIED_OPEN(name)                              \
  REAL(name, int, (const char *, int))                    \
  int name(const char *path, int flags) {                 \
    if (failsNow(openKind(flags), path, NULL)) return -1; \
    FIND(name);                                           \
    const int fd = real_##name(path, flags);              \
    remember(fd, path);                                   \
    return fd;                                            \
  }
FORTIFIED_OPEN(__open_2)
FORTIFIED_OPEN(__open64_2)

REAL(__openat_2, int, (int, const char *, int))
int __openat_2(int dir, const char *path, int flags) {
  /* The form that fortified callers reach, which has no mode. Either the path or the path
     remembered for dir may match, so a relative name inside a watched folder counts too. */
  if (failsNow(openKind(flags), path, pathOf(dir))) return -1;
  FIND(__openat_2);
  const int fd = real___openat_2(dir, path, flags);
  remember(fd, path);
  return fd;
}

/* creat is an open with fixed flags, so it counts as open. It takes its mode as an ordinary
   parameter and needs no variable arguments. */
#define CREAT_WRAPPER(name)                         \
  REAL(name, int, (const char *, mode_t))           \
  int name(const char *path, mode_t mode) {         \
    if (failsNow(CALL_open, path, NULL)) return -1; \
    FIND(name);                                     \
    const int fd = real_##name(path, mode);         \
    remember(fd, path);                             \
    return fd;                                      \
  }
CREAT_WRAPPER(creat)
CREAT_WRAPPER(creat64)

#define TMPFILE_WRAPPER(name)                            \
  REAL(name, FILE *, (void))                             \
  FILE *name(void) {                                     \
    if (failsNow(CALL_tmpfile, NULL, NULL)) return NULL; \
    FIND(name);                                          \
    return real_##name();                                \
  }
TMPFILE_WRAPPER(tmpfile)
TMPFILE_WRAPPER(tmpfile64)

#define MKSTEMP_WRAPPER(name, params, args)             \
  REAL(name, int, params)                               \
  int name params {                                     \
    if (failsNow(CALL_mkostemp, path, NULL)) return -1; \
    FIND(name);                                         \
    const int fd = real_##name args;                    \
    remember(fd, path);                                 \
    return fd;                                          \
  }
MKSTEMP_WRAPPER(mkstemp, (char *path), (path))
MKSTEMP_WRAPPER(mkstemp64, (char *path), (path))
MKSTEMP_WRAPPER(mkostemp, (char *path, int flags), (path, flags))
MKSTEMP_WRAPPER(mkostemp64, (char *path, int flags), (path, flags))
MKSTEMP_WRAPPER(mkstemps, (char *path, int suffix), (path, suffix))
MKSTEMP_WRAPPER(mkstemps64, (char *path, int suffix), (path, suffix))
MKSTEMP_WRAPPER(mkostemps, (char *path, int suffix, int flags), (path, suffix, flags))
MKSTEMP_WRAPPER(mkostemps64, (char *path, int suffix, int flags), (path, suffix, flags))

/* ---- calls on a descriptor ---- */

#define FD_WRAPPER(call, name, result, params, args)                \
  REAL(name, result, params)                                        \
  result name params {                                              \
    if (failsNow(CALL_##call, pathOf(fd), NULL)) return (result)-1; \
    FIND(name);                                                     \
    return real_##name args;                                        \
  }
FD_WRAPPER(read, read, ssize_t, (int fd, void *data, size_t size), (fd, data, size))
FD_WRAPPER(read, __read_chk, ssize_t, (int fd, void *data, size_t size, size_t room), (fd, data, size, room))
FD_WRAPPER(pread, pread, ssize_t, (int fd, void *data, size_t size, off_t at), (fd, data, size, at))
FD_WRAPPER(pread, pread64, ssize_t, (int fd, void *data, size_t size, off_t at), (fd, data, size, at))
FD_WRAPPER(pread, __pread_chk, ssize_t, (int fd, void *data, size_t size, off_t at, size_t room),
           (fd, data, size, at, room))
FD_WRAPPER(pread, __pread64_chk, ssize_t, (int fd, void *data, size_t size, off_t at, size_t room),
           (fd, data, size, at, room))
FD_WRAPPER(write, write, ssize_t, (int fd, const void *data, size_t size), (fd, data, size))
FD_WRAPPER(pwrite, pwrite, ssize_t, (int fd, const void *data, size_t size, off_t at), (fd, data, size, at))
FD_WRAPPER(pwrite, pwrite64, ssize_t, (int fd, const void *data, size_t size, off_t at), (fd, data, size, at))
FD_WRAPPER(fallocate, fallocate, int, (int fd, int mode, off_t at, off_t size), (fd, mode, at, size))
FD_WRAPPER(fallocate, fallocate64, int, (int fd, int mode, off_t at, off_t size), (fd, mode, at, size))
FD_WRAPPER(ftruncate, ftruncate, int, (int fd, off_t size), (fd, size))
FD_WRAPPER(ftruncate, ftruncate64, int, (int fd, off_t size), (fd, size))
FD_WRAPPER(fchmod, fchmod, int, (int fd, mode_t mode), (fd, mode))
FD_WRAPPER(fchown, fchown, int, (int fd, uid_t user, gid_t group), (fd, user, group))
FD_WRAPPER(fstat, fstat, int, (int fd, struct stat *info), (fd, info))
FD_WRAPPER(fstat, fstat64, int, (int fd, struct stat64 *info), (fd, info))
FD_WRAPPER(fsync, fsync, int, (int fd), (fd))
FD_WRAPPER(fdatasync, fdatasync, int, (int fd), (fd))
FD_WRAPPER(syncfs, syncfs, int, (int fd), (fd))
FD_WRAPPER(flock, flock, int, (int fd, int operation), (fd, operation))

#undef FD_WRAPPER

/* posix_fallocate answers the error instead of setting errno. */
#define POSIX_FALLOCATE_WRAPPER(name)                                 \
  REAL(name, int, (int, off_t, off_t))                                \
  int name(int fd, off_t at, off_t size) {                            \
    if (failsNow(CALL_fallocate, pathOf(fd), NULL)) return failErrno; \
    FIND(name);                                                       \
    return real_##name(fd, at, size);                                 \
  }
POSIX_FALLOCATE_WRAPPER(posix_fallocate)
POSIX_FALLOCATE_WRAPPER(posix_fallocate64)

REAL(close, int, (int))
/* Linux frees the descriptor whatever close answers, so a failed close still closes it. */
int close(int fd) {
  /* The answer is kept instead of returned at once, because the real close has to run in both
     cases. The path is looked up here, before the entry is cleared. */
  const int fails = failsNow(CALL_close, pathOf(fd), NULL);
  /* The real close may change errno, so the chosen one is put aside and set again before -1 is
     returned. */
  const int saved = errno;
  FIND(close);
  /* Cleared before the real close: from then on another thread may get the same number from an
     open, and clearing afterwards would wipe out its path. */
  remember(fd, NULL);
  const int answer = real_close(fd);
  if (!fails) return answer;
  errno = saved;
  return -1;
}

REAL(poll, int, (struct pollfd *, nfds_t, int))
int poll(struct pollfd *fds, nfds_t count, int timeout) {
  /* A poll covers many descriptors and is given no path here, so it takes part only when
     FAILCALLS_PATH is unset. */
  if (failsNow(CALL_poll, NULL, NULL)) return -1;
  FIND(poll);
  return real_poll(fds, count, timeout);
}

/* ---- calls on a path ---- */

#define PATH_WRAPPER(call, name, result, params, args, first, second) \
  REAL(name, result, params)                                          \
  result name params {                                                \
    if (failsNow(CALL_##call, first, second)) return (result)-1;      \
    FIND(name);                                                       \
    return real_##name args;                                          \
  }
/* The last two arguments of each use are the paths to match. Calls relative to a folder add the
   folder's remembered path, and rename and link give both names, either of which is enough; a call
   whose two names match still counts once. The paths are compared as the caller wrote them,
   without resolving links or relative parts. */
PATH_WRAPPER(stat, stat, int, (const char *path, struct stat *info), (path, info), path, NULL)
PATH_WRAPPER(stat, stat64, int, (const char *path, struct stat64 *info), (path, info), path, NULL)
PATH_WRAPPER(lstat, lstat, int, (const char *path, struct stat *info), (path, info), path, NULL)
PATH_WRAPPER(lstat, lstat64, int, (const char *path, struct stat64 *info), (path, info), path, NULL)
PATH_WRAPPER(fstatat, fstatat, int, (int dir, const char *path, struct stat *info, int flags), (dir, path, info, flags),
             path, pathOf(dir))
PATH_WRAPPER(fstatat, fstatat64, int, (int dir, const char *path, struct stat64 *info, int flags),
             (dir, path, info, flags), path, pathOf(dir))
PATH_WRAPPER(statx, statx, int, (int dir, const char *path, int flags, unsigned mask, struct statx *info),
             (dir, path, flags, mask, info), path, pathOf(dir))
PATH_WRAPPER(readlink, readlink, ssize_t, (const char *path, char *text, size_t size), (path, text, size), path, NULL)
PATH_WRAPPER(readlink, __readlink_chk, ssize_t, (const char *path, char *text, size_t size, size_t room),
             (path, text, size, room), path, NULL)
PATH_WRAPPER(readlink, readlinkat, ssize_t, (int dir, const char *path, char *text, size_t size),
             (dir, path, text, size), path, pathOf(dir))
PATH_WRAPPER(rename, rename, int, (const char *from, const char *to), (from, to), from, to)
PATH_WRAPPER(rename, renameat, int, (int fromDir, const char *from, int toDir, const char *to),
             (fromDir, from, toDir, to), from, to)
PATH_WRAPPER(rename, renameat2, int, (int fromDir, const char *from, int toDir, const char *to, unsigned flags),
             (fromDir, from, toDir, to, flags), from, to)
PATH_WRAPPER(unlink, unlink, int, (const char *path), (path), path, NULL)
PATH_WRAPPER(unlink, unlinkat, int, (int dir, const char *path, int flags), (dir, path, flags), path, pathOf(dir))
PATH_WRAPPER(link, link, int, (const char *from, const char *to), (from, to), from, to)
PATH_WRAPPER(link, linkat, int, (int fromDir, const char *from, int toDir, const char *to, int flags),
             (fromDir, from, toDir, to, flags), from, to)
PATH_WRAPPER(access, access, int, (const char *path, int mode), (path, mode), path, NULL)
PATH_WRAPPER(access, faccessat, int, (int dir, const char *path, int mode, int flags), (dir, path, mode, flags), path,
             pathOf(dir))

#undef PATH_WRAPPER

#define POINTER_WRAPPER(call, name, result, params, args, first) \
  REAL(name, result, params)                                     \
  result name params {                                           \
    if (failsNow(CALL_##call, first, NULL)) return NULL;         \
    FIND(name);                                                  \
    return real_##name args;                                     \
  }
POINTER_WRAPPER(realpath, realpath, char *, (const char *path, char *resolved), (path, resolved), path)
POINTER_WRAPPER(realpath, __realpath_chk, char *, (const char *path, char *resolved, size_t room),
                (path, resolved, room), path)
POINTER_WRAPPER(getcwd, getcwd, char *, (char *text, size_t size), (text, size), NULL)
POINTER_WRAPPER(getcwd, __getcwd_chk, char *, (char *text, size_t size, size_t room), (text, size, room), NULL)
#undef POINTER_WRAPPER

/* ---- folders ---- */

REAL(opendir, DIR *, (const char *))
DIR *opendir(const char *path) {
  if (failsNow(CALL_opendir, path, NULL)) return NULL;
  FIND(opendir);
  DIR *folder = real_opendir(path);
  /* The C library opens the folder's descriptor internally, past the open wrapper, so its path is
     stored here. The readdir wrapper needs it to match a folder by path. */
  if (folder) remember(dirfd(folder), path);
  return folder;
}

REAL(fdopendir, DIR *, (int))
DIR *fdopendir(int fd) {
  /* Counts as opendir, under the path stored when the descriptor was opened. On failure the
     descriptor stays open and the caller's to close, as with the real function. */
  if (failsNow(CALL_opendir, pathOf(fd), NULL)) return NULL;
  FIND(fdopendir);
  return real_fdopendir(fd);
}

/* readdir returns null both at the end and on an error, and only errno tells them apart. A caller
   sees this failure only if it sets errno to 0 before the call and looks at it afterwards. The
   entry is not consumed, so a later call that goes through still returns it. */
#define READDIR_WRAPPER(name, entry)                                      \
  REAL(name, entry *, (DIR *))                                            \
  entry *name(DIR *folder) {                                              \
    if (failsNow(CALL_readdir, pathOf(dirfd(folder)), NULL)) return NULL; \
    FIND(name);                                                           \
    return real_##name(folder);                                           \
  }
READDIR_WRAPPER(readdir, struct dirent)
READDIR_WRAPPER(readdir64, struct dirent64)

/* ---- stdio ---- */

/* The header may make these macros over the stream's buffer; the functions are what a caller reaches. */
#undef fread_unlocked
#undef fwrite_unlocked

/* glibc's flag of a stream whose error indicator is set. */
enum { STREAM_ERROR_SEEN = 0x0020 };

/* Sets the flag that ferror() reads. Without it, the 0 items returned by a failed fread could not
   be told from other short reads by a caller that asks ferror(). It relies on the layout of
   glibc's FILE. */
static void streamFails(FILE *stream) { stream->_flags |= STREAM_ERROR_SEEN; }

/* A null stream, as in fflush(NULL), has no path and so never matches a path setting. */
static const char *streamPath(FILE *stream) { return stream ? pathOf(fileno(stream)) : NULL; }

/* fopen also opens its descriptor inside the C library, so the path is stored from the stream.
   That lets later reads, writes, flushes and the close of the stream be matched by path. */
#define FOPEN_WRAPPER(name)                            \
  REAL(name, FILE *, (const char *, const char *))     \
  FILE *name(const char *path, const char *mode) {     \
    if (failsNow(CALL_fopen, path, NULL)) return NULL; \
    FIND(name);                                        \
    FILE *stream = real_##name(path, mode);            \
    if (stream) remember(fileno(stream), path);        \
    return stream;                                     \
  }
FOPEN_WRAPPER(fopen)
FOPEN_WRAPPER(fopen64)

REAL(fdopen, FILE *, (int, const char *))
FILE *fdopen(int fd, const char *mode) {
  /* Counts as fopen. The path is already known from the descriptor's own open, so there is nothing
     to remember, and after a failure the caller still owns the descriptor. */
  if (failsNow(CALL_fopen, pathOf(fd), NULL)) return NULL;
  FIND(fdopen);
  return real_fdopen(fd, mode);
}

/* Serves reading and writing alike: both answer a number of items, so a failure is 0 with the
   error indicator set, and no data has moved. The parameter list of each use must name its stream
   "stream", because the body refers to it. */
#define FREAD_WRAPPER(call, name, data_type, params, args) \
  REAL(name, size_t, params)                               \
  size_t name params {                                     \
    (void)(data_type *)0;                                  \
    if (failsNow(CALL_##call, streamPath(stream), NULL)) { \
      streamFails(stream);                                 \
      return 0;                                            \
    }                                                      \
    FIND(name);                                            \
    return real_##name args;                               \
  }
FREAD_WRAPPER(fread, fread, void, (void *data, size_t size, size_t count, FILE *stream), (data, size, count, stream))
FREAD_WRAPPER(fread, fread_unlocked, void, (void *data, size_t size, size_t count, FILE *stream),
              (data, size, count, stream))
FREAD_WRAPPER(fread, __fread_chk, void, (void *data, size_t room, size_t size, size_t count, FILE *stream),
              (data, room, size, count, stream))
FREAD_WRAPPER(fwrite, fwrite, const void, (const void *data, size_t size, size_t count, FILE *stream),
              (data, size, count, stream))
FREAD_WRAPPER(fwrite, fwrite_unlocked, const void, (const void *data, size_t size, size_t count, FILE *stream),
              (data, size, count, stream))
#undef FREAD_WRAPPER

REAL(fflush, int, (FILE *))
int fflush(FILE *stream) {
  if (failsNow(CALL_fflush, streamPath(stream), NULL)) {
    /* fflush(NULL) flushes all streams, so there is no single one to mark. */
    if (stream) streamFails(stream);
    /* The real flush is skipped and the data stays in the stream's buffer, where a later flush or
       the close can still write it. */
    return EOF;
  }
  FIND(fflush);
  return real_fflush(stream);
}

REAL(fclose, int, (FILE *))
/* fclose lets go of the stream whatever it answers, so a failed one still closes it. */
int fclose(FILE *stream) {
  /* As in close(), the failure is only noted here: the real fclose still runs, writes out what is
     buffered and frees the stream. */
  const int fails = failsNow(CALL_fclose, streamPath(stream), NULL);
  const int saved = errno;
  /* Has to come before the real fclose, since the stream must not be touched after it and its
     descriptor number may be in use again. */
  if (stream) remember(fileno(stream), NULL);
  FIND(fclose);
  const int answer = real_fclose(stream);
  if (!fails) return answer;
  errno = saved;
  return EOF;
}

/* ---- libraries ---- */

REAL(dlopen, void *, (const char *, int))
/* dlerror has no setter: a failed load leaves the text of a load of a missing file whose name is the
 * errno's text, so that the words a caller prints still say what failed. */
void *dlopen(const char *path, int flags) {
  if (failsNow(CALL_dlopen, path, NULL)) {
    const int saved = errno;
    char missing[128];
    /* For EIO the name is "/failcalls/Input/output error". The slash in it makes the loader take
       it as a path and not search the library folders. */
    snprintf(missing, sizeof missing, "/failcalls/%s", strerror(saved));
    FIND(dlopen);
    real_dlopen(missing, flags);
    /* The load of the missing file may set an errno of its own, so the chosen one is put back. */
    errno = saved;
    return NULL;
  }
  FIND(dlopen);
  return real_dlopen(path, flags);
}
