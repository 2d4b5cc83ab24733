// Whole files: writes that never leave a half-written target behind (the bytes go to a
// temporary file beside the target, reach the disk, and are renamed over it), and reads
// of a whole file with a limit on its size.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/error.hpp"

namespace zorl::product {

// Replaces `path` with `bytes`, creating missing folders. On any error the target is
// the old file (or still missing); on success it is the complete new one, flushed to
// disk. Writers of one target within this process take turns.
//
// A symbolic link stays a link: the file at the end of its chain gets the bytes (a
// dangling link's missing file is created). An existing target keeps its permission
// bits; a new one gets the default mode. A target that is not a regular file (a folder,
// a device, a pipe) is refused and left as it is. Before writing, the temporary files of
// this product's atomic writes that killed writers left in the target's folder, for any
// target there, are removed: those whose process no longer runs or is now another
// program. Only regular files with exactly the temporary names below go.
core::Status write_atomic(const std::filesystem::path& path, std::string_view bytes);
// The same for a file that only its owner may read (mode 0600), whatever mode an earlier
// file of that name had; the bytes are never readable by others, not even while written.
core::Status write_atomic_private(const std::filesystem::path& path, std::string_view bytes);

// Many files replaced together, each as `write_atomic` replaces one, with one flush to
// disk for all of them instead of two per file: for tools that write a folder of many
// small files, where the flushes would cost far more than the writing. `write` leaves
// the bytes in a temporary file beside the target (a link's final target, as above, with
// its permission bits kept); `commit` brings every temporary file to the disk at once,
// then renames each over its target and makes the renames durable. So every target is
// the old file or the whole new one, also after a power cut, and none changes before
// `commit`. A batch that ends without committing removes its temporary files. The first
// write into a folder clears what killed writers left there, as `write_atomic` does.
class AtomicBatch {
 public:
  AtomicBatch() = default;
  ~AtomicBatch();
  AtomicBatch(const AtomicBatch&) = delete;
  AtomicBatch& operator=(const AtomicBatch&) = delete;

  // Writes the bytes for `path`, creating missing folders; a later write of the same
  // target in this batch replaces them.
  core::Status write(const std::filesystem::path& path, std::string_view bytes);
  // Puts every written file in place, in the order first written. A rename that fails
  // stops there, as a run of write_atomic calls would: that target and those after it
  // stay as they were. The batch is empty afterwards.
  core::Status commit();

 private:
  struct Entry {
    std::filesystem::path target;
    std::filesystem::path temp;
  };
  std::vector<Entry> entries_;
};

// The temporary file `write_atomic` uses for a target (the end of a link chain, for a
// link) in this process: "." + file name + ".tmp-" + process id, beside it, with
// "file" standing in for a file name that is missing or not UTF-8.
std::filesystem::path atomic_temp_path(const std::filesystem::path& path);

// Why `read_whole_file` refused, for callers that word some refusals their own way.
enum class ReadFault : std::uint8_t {
  Open,        // missing, not allowed, or a folder
  NotRegular,  // a pipe, a device or a socket
  TooLarge,    // more bytes than the caller allows
  Read,        // a read failed part way through
};

struct ReadError {
  ReadFault fault = ReadFault::Open;
  core::Error error;  // one sentence that names the file: "could not open <path>: <system words>"
};

// The whole content of the regular file at `path`, at most `max_bytes` of it. Folders,
// pipes, devices and files larger than the limit are refused without reading any byte
// (opening a pipe never waits for a writer); a file that grows past the limit while it
// is read is refused too.
std::expected<std::string, ReadError> read_whole_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

}  // namespace zorl::product
