/*
 * Passes SQLite's file calls through to the default VFS and keeps a numbered record, with errno,
 * of the ones that fail. vfsName() registers the layer; a database opened under that name gets its
 * files from vfsOpen, which pairs each with the file of the layer below and picks a method table
 * for it. From then on the wrappers forward each call and return its result unchanged, while
 * failures that count go to note(). The record is shared by all connections, so a caller takes
 * serial() before a step and passes it to failureSince() or readFailedSince() right after.
 */
#include "engine/storage/FileWatch.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <string>

namespace engine {
namespace {

using Operation = FileWatch::Operation;

// Only the latest failure is kept whole; its serial doubles as the count of failures so far.
FileWatch::Failure lastFailure;
// Kept apart from lastFailure, because a later failed write or lock would overwrite the read
// there.
std::uint64_t lastReadFailure = 0;  // the serial of the last failed read

// One watch per layer it was put over; never freed, since connections keep pointing at them.
struct Layer {
    // SQLite holds this object's address once it is registered, so a Layer must never move or be
    // copied elsewhere.
    sqlite3_vfs vfs{};
    sqlite3_vfs* below = nullptr;
    std::string name;
};
// A deque leaves its elements in place when it grows at the end, which keeps the registered
// addresses valid; a vector would move them. It is allocated with new so that no destructor runs
// at exit.
std::deque<Layer>& layers() {
    static auto* all = new std::deque<Layer>();
    return *all;
}

// SQLite sees only a sqlite3_file pointer, so base has to stay the first member for the casts to
// hold.
struct File {
    sqlite3_file base;
    sqlite3_file* below;  // the layer below's file, right after this one
};
sqlite3_file* below(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->below;
}
const sqlite3_io_methods& io(sqlite3_file* f) {
    return *below(f)->pMethods;
}
sqlite3_vfs* belowVfs(sqlite3_vfs* vfs) {
    return static_cast<Layer*>(vfs->pAppData)->below;
}

// Extended codes carry the primary code in their low byte: SQLITE_IOERR_SHORT_READ is 522, and 522
// & 0xff is 10, SQLITE_IOERR.
bool isIoError(int rc) {
    return (rc & 0xff) == SQLITE_IOERR;
}

// Runs one call of the layer below and notes it when it failed the way `failed` says.
template <class Call, class Failed>
int watched(Operation operation, Call call, Failed failed) {
    // A successful system call does not clear errno, so without this an old error could be blamed
    // on a call that the layer below refused by itself.
    errno = 0;
    const int rc = call();
    if (failed(rc)) FileWatch::note(operation, rc, errno);
    return rc;
}
bool anyError(int rc) {
    return rc != SQLITE_OK;
}

int fileClose(sqlite3_file* f) {
    return io(f).xClose(below(f));
}
int fileRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    // A short read is the end of the file, which SQLite expects; anything else is the disk's fault.
    return watched(
        Operation::Read, [&] { return io(f).xRead(below(f), buf, n, at); },
        [](int rc) { return rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ; });
}
int fileWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    return watched(
        Operation::Write, [&] { return io(f).xWrite(below(f), buf, n, at); }, anyError);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return watched(
        Operation::Truncate, [&] { return io(f).xTruncate(below(f), size); }, anyError);
}
int fileSync(sqlite3_file* f, int flags) {
    return watched(
        Operation::Sync, [&] { return io(f).xSync(below(f), flags); }, anyError);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return watched(
        Operation::Size, [&] { return io(f).xFileSize(below(f), size); }, anyError);
}
// Locks: SQLITE_BUSY is another connection holding it, not a fault.
int fileLock(sqlite3_file* f, int level) {
    return watched(
        Operation::Lock, [&] { return io(f).xLock(below(f), level); }, isIoError);
}
// Unlocking is noted under Lock too; Operation has no value of its own for it.
int fileUnlock(sqlite3_file* f, int level) {
    return watched(
        Operation::Lock, [&] { return io(f).xUnlock(below(f), level); }, isIoError);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return watched(
        Operation::Lock, [&] { return io(f).xCheckReservedLock(below(f), out); }, isIoError);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return io(f).xFileControl(below(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return io(f).xSectorSize(below(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return io(f).xDeviceCharacteristics(below(f));
}
// Only I/O errors count here, so other refusals of the shared memory go back to SQLite without
// moving the serial.
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return watched(
        Operation::Map, [&] { return io(f).xShmMap(below(f), page, size, extend, out); }, isIoError);
}
// These are the locks of WAL mode, where SQLITE_BUSY is ordinary contention, as with fileLock.
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return watched(
        Operation::Lock, [&] { return io(f).xShmLock(below(f), offset, n, flags); }, isIoError);
}
void fileShmBarrier(sqlite3_file* f) {
    io(f).xShmBarrier(below(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return io(f).xShmUnmap(below(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return io(f).xFetch(below(f), at, n, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return io(f).xUnfetch(below(f), at, p);
}

// The methods for a file whose layer below speaks `version` of them (1 to 3).
const sqlite3_io_methods* methodsFor(int version) {
    // Built once and kept for the whole run, since each open file holds a pointer into this array.
    static const auto tables = [] {
        std::array<sqlite3_io_methods, 3> all{};
        for (int v = 1; v <= 3; ++v) {
            sqlite3_io_methods& m = all[static_cast<std::size_t>(v - 1)];
            // SQLite reads iVersion before it uses the later methods, so those left null in a
            // lower version are not called.
            m.iVersion = v;
            m.xClose = fileClose;
            m.xRead = fileRead;
            m.xWrite = fileWrite;
            m.xTruncate = fileTruncate;
            m.xSync = fileSync;
            m.xFileSize = fileSize;
            m.xLock = fileLock;
            m.xUnlock = fileUnlock;
            m.xCheckReservedLock = fileCheckReservedLock;
            m.xFileControl = fileControl;
            m.xSectorSize = fileSectorSize;
            m.xDeviceCharacteristics = fileDeviceCharacteristics;
            if (v >= 2) {
                m.xShmMap = fileShmMap;
                m.xShmLock = fileShmLock;
                m.xShmBarrier = fileShmBarrier;
                m.xShmUnmap = fileShmUnmap;
            }
            if (v >= 3) {
                m.xFetch = fileFetch;
                m.xUnfetch = fileUnfetch;
            }
        }
        return all;
    }();
    // Version 2 gives index 1; a version above 3 is served as 3, and one below 1 as 1.
    return &tables[static_cast<std::size_t>(std::clamp(version, 1, 3) - 1)];
}

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = reinterpret_cast<File*>(file);
    // The lower file starts right behind this File, in the same block that SQLite allocated;
    // szOsFile, set in vfsName(), makes room for both.
    f->below = reinterpret_cast<sqlite3_file*>(f + 1);
    // SQLite calls xClose only when pMethods is set, so it stays null until the layer below has
    // shown that there is something to close.
    f->base.pMethods = nullptr;
    sqlite3_vfs* real = belowVfs(vfs);
    const int rc = watched(
        Operation::Open, [&] { return real->xOpen(real, name, f->below, flags, outFlags); }, anyError);
    // Even a failed open may leave a file to close; SQLite closes it through these methods.
    if (f->below->pMethods) f->base.pMethods = methodsFor(f->below->pMethods->iVersion);
    return rc;
}
// Deleting a file that is already gone is no fault, so SQLITE_IOERR_DELETE_NOENT is left out of
// the record.
int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    sqlite3_vfs* real = belowVfs(vfs);
    return watched(
        Operation::Delete, [&] { return real->xDelete(real, name, syncDir); },
        [](int rc) { return rc != SQLITE_OK && rc != SQLITE_IOERR_DELETE_NOENT; });
}
// Whether the file is there is answered through out; only a check that itself failed is noted,
// under Open.
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    sqlite3_vfs* real = belowVfs(vfs);
    return watched(
        Operation::Open, [&] { return real->xAccess(real, name, flags, out); }, anyError);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    sqlite3_vfs* real = belowVfs(vfs);
    return real->xFullPathname(real, name, n, out);
}

}  // namespace

// Finds or makes the watch for the current default layer. The pointer returned stays valid for the
// whole run, as it points into a Layer that is never freed.
const char* FileWatch::vfsName() {
    sqlite3_vfs* current = sqlite3_vfs_find(nullptr);
    auto& all = layers();
    for (Layer& l : all)
        if (l.below == current || &l.vfs == current) return l.name.c_str();
    // Added before it is named, so the first watch counts itself and becomes "engine_watch_1".
    Layer& layer = all.emplace_back();
    layer.below = current;
    layer.name = "engine_watch_" + std::to_string(all.size());
    // Everything the layer below offers, with the calls that touch files watched.
    layer.vfs = *current;
    // The copied link belongs to SQLite's own list of layers; registering sets a new one.
    layer.vfs.pNext = nullptr;
    layer.vfs.zName = layer.name.c_str();
    // Replaces the pAppData copied from the layer below, which is why each forwarded call must
    // hand over belowVfs(v) and not v.
    layer.vfs.pAppData = &layer;
    // The bytes SQLite allocates per open file: if File takes 16 and the lower layer asks for 120,
    // this is 136. Without the sum, the lower file would write past the block.
    layer.vfs.szOsFile = static_cast<int>(sizeof(File)) + current->szOsFile;
    layer.vfs.xOpen = vfsOpen;
    layer.vfs.xDelete = vfsDelete;
    layer.vfs.xAccess = vfsAccess;
    layer.vfs.xFullPathname = vfsFullPathname;
    // The rest (randomness, sleep, time, dynamic loading) take the layer below's own vfs object.
    layer.vfs.xDlOpen = [](sqlite3_vfs* v, const char* path) {
        return belowVfs(v)->xDlOpen(belowVfs(v), path);
    };
    layer.vfs.xDlError = [](sqlite3_vfs* v, int n, char* out) { belowVfs(v)->xDlError(belowVfs(v), n, out); };
    layer.vfs.xDlSym = [](sqlite3_vfs* v, void* handle, const char* symbol) {
        return belowVfs(v)->xDlSym(belowVfs(v), handle, symbol);
    };
    layer.vfs.xDlClose = [](sqlite3_vfs* v, void* handle) { belowVfs(v)->xDlClose(belowVfs(v), handle); };
    layer.vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
        return belowVfs(v)->xRandomness(belowVfs(v), n, out);
    };
    layer.vfs.xSleep = [](sqlite3_vfs* v, int us) { return belowVfs(v)->xSleep(belowVfs(v), us); };
    layer.vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) {
        return belowVfs(v)->xCurrentTime(belowVfs(v), out);
    };
    layer.vfs.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
        return belowVfs(v)->xGetLastError ? belowVfs(v)->xGetLastError(belowVfs(v), n, out) : 0;
    };
    // This member exists only from version 2 on. If the layer below leaves it null, the copied
    // null stays and SQLite uses xCurrentTime.
    if (current->iVersion >= 2 && current->xCurrentTimeInt64)
        layer.vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            return belowVfs(v)->xCurrentTimeInt64(belowVfs(v), out);
        };
    // System-call overrides belong to the layer below; a watch has none of its own.
    layer.vfs.iVersion = current->iVersion >= 2 ? 2 : current->iVersion;
    // The 0 keeps the default layer as it is, so only connections that ask for this name are
    // watched.
    sqlite3_vfs_register(&layer.vfs, 0);
    return layer.name.c_str();
}

std::uint64_t FileWatch::serial() {
    return lastFailure.serial;
}

// With a failed read at serial 5 and a failed write at 6, asking since 4 is true although
// lastFailure now holds the write; asking since 5 is false.
bool FileWatch::readFailedSince(std::uint64_t since) {
    return lastReadFailure > since;
}

FileWatch::Failure FileWatch::failureSince(std::uint64_t since) {
    return lastFailure.serial > since ? lastFailure : Failure{};
}

// Serials start at 1 and grow by one for each failure, so 0 can stand for none.
void FileWatch::note(Operation operation, int resultCode, int errorNumber) {
    lastFailure = Failure{lastFailure.serial + 1, operation, errorNumber, resultCode};
    if (operation == Operation::Read) lastReadFailure = lastFailure.serial;
}

}  // namespace engine
