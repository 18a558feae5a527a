#pragma once

// A SQLite file layer over the real one that can make the storage misbehave the way phones do:
// refuse writes (full, I/O error), fail reads or syncs, or open everything read-only (a read-only
// file or folder, for tests that run as root, where file modes do not bind). A failure sets errno
// as the system would, so the engine's watch over the layer can tell what happened.
// Installed as the default layer for the whole test program; with every knob off it is the real one.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine::test {

class FaultVfs {
public:
    // Result code for every write, truncate and sync: SQLITE_FULL, SQLITE_IOERR_WRITE, ...; 0 = none.
    static inline int failWrites = 0;
    // Files open read-only and new ones cannot be made (a read-only file and folder).
    static inline bool readOnly = false;
    // New files cannot be made; those there can be written (a read-only folder).
    static inline bool noNewFiles = false;
    // Only files whose path starts with this are made to misbehave; empty: every file.
    static inline std::string under;
    // How many reads fail next, as a disk's bad read does (EIO, which SQLite reports as a malformed
    // file); -1: every read.
    static inline int failReads = 0;
    // Result code for every sync alone; 0 = none.
    static inline int failSyncs = 0;
    // errno for a failed write, truncate or sync; 0 leaves errno alone.
    static inline int errorNumber = 0;
    // No -shm can be mapped (SQLite makes it itself, past this layer's open, so a read-only folder
    // is shown here).
    static inline bool noShm = false;

    static void reset() {
        failWrites = 0;
        readOnly = false;
        noNewFiles = false;
        under.clear();
        failReads = 0;
        failSyncs = 0;
        errorNumber = 0;
        noShm = false;
    }

    // Registers the layer once, as the default.
    static void install() {
        static bool done = [] {
            real_ = sqlite3_vfs_find(nullptr);
            vfs_ = *real_;
            vfs_.zName = "fault";
            vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
            vfs_.xOpen = open;
            vfs_.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
                if ((readOnly || noNewFiles) && isUnder(name)) return SQLITE_IOERR_DELETE;
                return real_->xDelete(real_, name, sync);
            };
            vfs_.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
                return real_->xAccess(real_, name, flags, out);
            };
            vfs_.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
                return real_->xFullPathname(real_, name, n, out);
            };
            sqlite3_vfs_register(&vfs_, 1);
            return true;
        }();
        (void)done;
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool watched;  // under `under` when it was opened
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool watched(sqlite3_file* f) { return reinterpret_cast<File*>(f)->watched; }
    static bool isUnder(const char* name) {
        return under.empty() || (name && std::strncmp(name, under.c_str(), under.size()) == 0);
    }
    static int failWith(int rc) {
        if (errorNumber) errno = errorNumber;
        return rc;
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        File* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->base.pMethods = nullptr;
        f->watched = isUnder(name);
        struct stat st {};
        if (f->watched && (readOnly || noNewFiles) && name && ::stat(name, &st) != 0) return SQLITE_CANTOPEN;
        if (f->watched && readOnly && name)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        int rc = real_->xOpen(real_, name, f->real, flags, outFlags);
        if (f->real->pMethods) f->base.pMethods = &methods();
        return rc;
    }

    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            io.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
                if (watched(f) && failReads != 0) {
                    if (failReads > 0) --failReads;
                    errno = EIO;
                    return SQLITE_IOERR_CORRUPTFS;
                }
                return real(f)->pMethods->xRead(real(f), buf, n, at);
            };
            io.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
                if (watched(f) && failWrites) return failWith(failWrites);
                return real(f)->pMethods->xWrite(real(f), buf, n, at);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                if (watched(f) && failWrites) return failWith(failWrites);
                return real(f)->pMethods->xTruncate(real(f), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) {
                if (watched(f) && (failWrites || failSyncs))
                    return failWith(failWrites ? failWrites : failSyncs);
                return real(f)->pMethods->xSync(real(f), flags);
            };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            io.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
            io.xUnlock = [](sqlite3_file* f, int level) {
                return real(f)->pMethods->xUnlock(real(f), level);
            };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                if (watched(f) && noShm) return SQLITE_IOERR_SHMOPEN;
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int del) {
                return real(f)->pMethods->xShmUnmap(real(f), del);
            };
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return real(f)->pMethods->xFetch(real(f), at, n, out);
            };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            };
            return io;
        }();
        return m;
    }

    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
};

}  // namespace engine::test
