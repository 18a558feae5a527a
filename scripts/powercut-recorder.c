/* Preloaded into the game by scripts/powercut-test: records, in order, every write, truncate, sync,
 * open, close, unlink and rename that touches a file under POWERCUT_DIR, with the bytes written,
 * into POWERCUT_LOG. Nothing is changed: each call goes on to the C library as it was made.
 *
 * A record: one type byte, then
 *   'O' fd:i32 flags:i32 len:u16 path     an open of a file (or the folder itself)
 *   'W' fd:i32 offset:i64 len:u32 data    a write at an offset (a plain write at the file's offset)
 *   'T' fd:i32 size:i64                   a truncate
 *   'S' fd:i32                            fsync or fdatasync
 *   'C' fd:i32                            a close
 *   'U' len:u16 path                      an unlink
 *   'R' len:u16 path len:u16 path         a rename
 * all little-endian. The game's save is written from one thread; a lock keeps records whole anyway.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#define MAX_FDS 4096

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int out = -1;
static char dir[4096];
static size_t dirLength;
static char watched[MAX_FDS];

static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite64)(int, const void*, size_t, off64_t);
static int (*real_open64)(const char*, int, ...);
static int (*real_openat64)(int, const char*, int, ...);
static int (*real_ftruncate64)(int, off64_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_close)(int);
static int (*real_unlink)(const char*);
static int (*real_rename)(const char*, const char*);
static off64_t (*real_lseek64)(int, off64_t, int);

static void setUp(void) {
    if (real_write) return;
    real_write = dlsym(RTLD_NEXT, "write");
    real_pwrite64 = dlsym(RTLD_NEXT, "pwrite64");
    real_open64 = dlsym(RTLD_NEXT, "open64");
    real_openat64 = dlsym(RTLD_NEXT, "openat64");
    real_ftruncate64 = dlsym(RTLD_NEXT, "ftruncate64");
    real_fsync = dlsym(RTLD_NEXT, "fsync");
    real_fdatasync = dlsym(RTLD_NEXT, "fdatasync");
    real_close = dlsym(RTLD_NEXT, "close");
    real_unlink = dlsym(RTLD_NEXT, "unlink");
    real_rename = dlsym(RTLD_NEXT, "rename");
    real_lseek64 = dlsym(RTLD_NEXT, "lseek64");
    const char* d = getenv("POWERCUT_DIR");
    const char* log = getenv("POWERCUT_LOG");
    if (!d || !log) return;
    snprintf(dir, sizeof dir, "%s", d);
    dirLength = strlen(dir);
    while (dirLength > 1 && dir[dirLength - 1] == '/') dir[--dirLength] = '\0';
    out = real_open64(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

static void put(const void* p, size_t n) {
    const char* c = p;
    while (n > 0) {
        ssize_t w = real_write(out, c, n);
        if (w <= 0) return;
        c += w;
        n -= (size_t)w;
    }
}

static int under(const char* path) {
    if (!path || out < 0) return 0;
    char full[4096];
    if (path[0] != '/') {
        char cwd[2048];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        snprintf(full, sizeof full, "%s/%s", cwd, path);
        path = full;
    }
    return strncmp(path, dir, dirLength) == 0 && (path[dirLength] == '\0' || path[dirLength] == '/');
}

static void putPath(const char* path) {
    uint16_t n = (uint16_t)strlen(path);
    put(&n, 2);
    put(path, n);
}

static int isWatched(int fd) {
    return fd >= 0 && fd < MAX_FDS && watched[fd];
}

static void recordOpen(int fd, int flags, const char* path) {
    if (fd < 0 || fd >= MAX_FDS || !under(path)) return;
    pthread_mutex_lock(&lock);
    watched[fd] = 1;
    int32_t f = fd, fl = flags;
    put("O", 1);
    put(&f, 4);
    put(&fl, 4);
    putPath(path);
    pthread_mutex_unlock(&lock);
}

static void recordWrite(int fd, const void* buf, size_t n, int64_t at) {
    pthread_mutex_lock(&lock);
    int32_t f = fd;
    uint32_t len = (uint32_t)n;
    put("W", 1);
    put(&f, 4);
    put(&at, 8);
    put(&len, 4);
    put(buf, n);
    pthread_mutex_unlock(&lock);
}

static void recordFd(char type, int fd) {
    pthread_mutex_lock(&lock);
    int32_t f = fd;
    put(&type, 1);
    put(&f, 4);
    pthread_mutex_unlock(&lock);
}

/* The mode an open's caller passes after its flags, which it passes only when a file may be made. */
#define TAKE_MODE(mode, flags)             \
    mode_t mode = 0;                       \
    if ((flags) & (O_CREAT | O_TMPFILE)) { \
        va_list ap;                        \
        va_start(ap, flags);               \
        mode = va_arg(ap, mode_t);         \
        va_end(ap);                        \
    }

int open64(const char* path, int flags, ...) {
    setUp();
    TAKE_MODE(mode, flags);
    int fd = real_open64(path, flags, mode);
    recordOpen(fd, flags, path);
    return fd;
}

int open(const char* path, int flags, ...) __attribute__((alias("open64")));

int openat64(int at, const char* path, int flags, ...) {
    setUp();
    TAKE_MODE(mode, flags);
    int fd = real_openat64(at, path, flags, mode);
    if (at == AT_FDCWD || path[0] == '/') recordOpen(fd, flags, path);
    return fd;
}

int openat(int at, const char* path, int flags, ...) __attribute__((alias("openat64")));

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
    setUp();
    ssize_t w = real_pwrite64(fd, buf, n, at);
    if (w > 0 && isWatched(fd)) recordWrite(fd, buf, (size_t)w, at);
    return w;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) __attribute__((alias("pwrite64")));

ssize_t write(int fd, const void* buf, size_t n) {
    setUp();
    if (!isWatched(fd)) return real_write(fd, buf, n);
    off64_t at = real_lseek64(fd, 0, SEEK_CUR);
    ssize_t w = real_write(fd, buf, n);
    if (w > 0) recordWrite(fd, buf, (size_t)w, at);
    return w;
}

int ftruncate64(int fd, off64_t size) {
    setUp();
    int r = real_ftruncate64(fd, size);
    if (r == 0 && isWatched(fd)) {
        pthread_mutex_lock(&lock);
        int32_t f = fd;
        int64_t s = size;
        put("T", 1);
        put(&f, 4);
        put(&s, 8);
        pthread_mutex_unlock(&lock);
    }
    return r;
}

int ftruncate(int fd, off_t size) __attribute__((alias("ftruncate64")));

int fsync(int fd) {
    setUp();
    int r = real_fsync(fd);
    if (r == 0 && isWatched(fd)) recordFd('S', fd);
    return r;
}

int fdatasync(int fd) {
    setUp();
    int r = real_fdatasync(fd);
    if (r == 0 && isWatched(fd)) recordFd('S', fd);
    return r;
}

int close(int fd) {
    setUp();
    if (isWatched(fd)) {
        recordFd('C', fd);
        watched[fd] = 0;
    }
    return real_close(fd);
}

int unlink(const char* path) {
    setUp();
    int r = real_unlink(path);
    if (r == 0 && under(path)) {
        pthread_mutex_lock(&lock);
        put("U", 1);
        putPath(path);
        pthread_mutex_unlock(&lock);
    }
    return r;
}

int rename(const char* from, const char* to) {
    setUp();
    int r = real_rename(from, to);
    if (r == 0 && (under(from) || under(to))) {
        pthread_mutex_lock(&lock);
        put("R", 1);
        putPath(from);
        putPath(to);
        pthread_mutex_unlock(&lock);
    }
    return r;
}
