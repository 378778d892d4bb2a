#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace core {

// A seam in the program's own file operations, for tests of what a sudden end
// or a full disk leaves behind. Every write, flush (fsync), rename and removal
// the program makes asks `allow` first. It is off unless a test turns it on,
// here or, in a child process it starts, through the environment:
//   VELNORIT_FAULT_KILL_AT=N    the process kills itself (SIGKILL) just before
//                               its N-th operation
//   VELNORIT_FAULT_SPACE=BYTES  writes fail with ENOSPC once they would pass
//                               BYTES in all, as on a nearly full disk
//   VELNORIT_FAULT_REPORT=1     at exit, "file operations: N" on stderr
class FileFaults {
  public:
    enum class Op { Write, Sync, Rename, Remove };

    // Before an operation. False, with errno ENOSPC, when a write of `bytes`
    // does not fit in the space left.
    static bool allow(Op op, size_t bytes = 0);

    // Kill at the `n`-th operation from now on; 0 never.
    static void killAt(uint64_t n);
    // The bytes that may still be written; nullopt without a limit.
    static void setSpaceLeft(std::optional<uint64_t> bytes);
    // Operations counted since start (or the last reset).
    static uint64_t operations();
    // Off, nothing counted; the environment is not read again.
    static void reset();
};

} // namespace core
