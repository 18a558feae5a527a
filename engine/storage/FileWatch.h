#pragma once

#include <cstdint>

namespace engine {

// A SQLite file layer over the platform's own that notes the system's error behind every failed
// read, write, sync, truncate, lock or open. SQLite folds a read that the disk failed (EIO) into
// "database disk image is malformed", and a failed sync into "disk I/O error": with this the
// database can tell a passing fault from damage, and say what really went wrong (a full disk).
// Main thread only, like the database.
class FileWatch {
public:
    enum class Operation { None, Open, Read, Write, Sync, Truncate, Lock, Size, Delete, Map };
    struct Failure {
        std::uint64_t serial = 0;  // 0: none yet
        Operation operation = Operation::None;
        int errorNumber = 0;  // errno when the system gave one; 0 when the layer below said no itself
        int resultCode = 0;   // what the layer below returned
    };

    // The layer's name for sqlite3_open_v2, over the default layer of this moment (a test may put
    // its own under it; each new default gets a watch of its own).
    static const char* vfsName();

    // Failures so far; a caller keeps this before a step and asks what came after it.
    static std::uint64_t serial();
    // The last failure when it came after `since`; a Failure with serial 0 otherwise.
    static Failure failureSince(std::uint64_t since);
    // Whether a read failed after `since`.
    static bool readFailedSince(std::uint64_t since);

    // Called by the layer.
    static void note(Operation operation, int resultCode, int errorNumber);
};

}  // namespace engine
