#include "zorl/product/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/scratch.hpp"

namespace zorl::product {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Scratch;
using test_support::write_file;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicTempPath, NamedAfterTheTargetAndProcess) {
  const std::string pid = std::to_string(::getpid());
  struct Case {
    fs::path target;
    fs::path temp;
  };
  const Case cases[] = {
      {"/data/library.json", "/data/.library.json.tmp-" + pid},
      {"library.json", "./.library.json.tmp-" + pid},
      {"/data/sub/", "/data/sub/.file.tmp-" + pid},           // no file name
      {"/data/\xff\xfe.json", "/data/.file.tmp-" + pid},      // a name that is not UTF-8
      {"/data/ünïcode.json", "/data/.ünïcode.json.tmp-" + pid},
  };
  for (const auto& c : cases) EXPECT_EQ(atomic_temp_path(c.target), c.temp) << c.target;
}

TEST(WriteAtomic, CreatesMissingFoldersAndLeavesNoTemporary) {
  Scratch s;
  const fs::path target = s / "a" / "b" / "c.json";
  ASSERT_TRUE(write_atomic(target, "first"));
  EXPECT_EQ(read_file(target), "first");
  ASSERT_TRUE(write_atomic(target, std::string("second\0with nul", 15)));
  EXPECT_EQ(read_file(target), std::string("second\0with nul", 15));
  ASSERT_TRUE(write_atomic(target, ""));
  EXPECT_EQ(read_file(target), "");
  EXPECT_EQ(names_in(s / "a" / "b"), std::vector<std::string>{"c.json"});
}

TEST(WriteAtomic, ParentThatIsAFileFailsBeforeWriting) {
  Scratch s;
  write_file(s / "blocker", "not a folder");
  const auto result = write_atomic(s / "blocker" / "x.json", "data");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("couldn't create the folder ")) << result.error().message;
  EXPECT_EQ(read_file(s / "blocker"), "not a folder");
  EXPECT_EQ(names_in(s.path()), std::vector<std::string>{"blocker"});
}

TEST(WriteAtomic, FailedRenameKeepsTheOldTargetAndRemovesTheTemporary) {
  Scratch s;
  // A non-empty folder cannot be replaced by a file, even by root.
  write_file(s / "target" / "inside.txt", "old");
  const auto result = write_atomic(s / "target", "new");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("couldn't replace ")) << result.error().message;
  EXPECT_EQ(read_file(s / "target" / "inside.txt"), "old");
  EXPECT_EQ(names_in(s.path()), std::vector<std::string>{"target"});
}

TEST(WriteAtomic, FailedTemporaryWriteKeepsTheOldTarget) {
  Scratch s;
  write_file(s / "t.json", "old");
  fs::create_directories(atomic_temp_path(s / "t.json") / "occupied");
  const auto result = write_atomic(s / "t.json", "new");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("couldn't write ")) << result.error().message;
  EXPECT_EQ(read_file(s / "t.json"), "old");
}

// Writers of one target take turns: every version a reader sees is one writer's whole
// file, never a mix of two.
TEST(WriteAtomic, ConcurrentWritersNeverProduceAMixedFile) {
  Scratch s;
  const fs::path target = s / "shared.bin";
  constexpr std::size_t size = 256 * 1024;
  constexpr int writers = 6;
  constexpr int rounds = 15;
  ASSERT_TRUE(write_atomic(target, std::string(size, '@')));

  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::atomic<int> bad_snapshots{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const std::string seen = read_file(target);
      if (seen.size() != size || std::count(seen.begin(), seen.end(), seen[0]) != static_cast<long>(size)) {
        ++bad_snapshots;
      }
    }
  });
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      const std::string bytes(size, static_cast<char>('a' + w));
      for (int r = 0; r < rounds; ++r) {
        if (!write_atomic(target, bytes)) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  stop = true;
  reader.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(bad_snapshots.load(), 0);
  const std::string last = read_file(target);
  ASSERT_EQ(last.size(), size);
  EXPECT_EQ(std::count(last.begin(), last.end(), last[0]), static_cast<long>(size));
  EXPECT_EQ(names_in(s.path()), std::vector<std::string>{"shared.bin"});
}

// ---- bounded whole-file reads ----

TEST(ReadWholeFile, ReadsRegularFilesWhole) {
  Scratch s;
  struct Case {
    const char* name;
    std::string bytes;
    std::uintmax_t limit;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"with a nul", std::string("a\0b", 3), 16},
      {"exactly the limit", std::string(10, 'x'), 10},
      // Several reads' worth, each a different byte so that a lost or repeated piece shows.
      {"large", [] {
         std::string b(200 * 1024 + 7, '\0');
         for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 7 % 251);
         return b;
       }(),
       1 << 20},
  };
  for (const auto& c : cases) {
    write_file(s / c.name, c.bytes);
    const auto read = read_whole_file(s / c.name, c.limit);
    ASSERT_TRUE(read) << c.name << ": " << read.error().error.message;
    EXPECT_EQ(*read, c.bytes) << c.name;
  }
}

TEST(ReadWholeFile, RefusesWhatItCannotReadWholeWithASentenceNamingTheFile) {
  Scratch s;
  fs::create_directories(s / "folder");
  ASSERT_EQ(::mkfifo((s / "pipe").c_str(), 0600), 0);  // no writer: a blocking open would wait forever
  write_file(s / "eleven", std::string(11, 'x'));
  write_file(s / "sparse", "{");
  fs::resize_file(s / "sparse", std::uintmax_t{1} << 40);  // a terabyte that takes no disk
  const std::string no_entry = std::system_category().message(ENOENT);
  struct Case {
    fs::path path;
    std::uintmax_t limit;
    ReadFault fault;
    std::string message;
  };
  const Case cases[] = {
      {s / "missing", 100, ReadFault::Open, "could not open " + (s / "missing").string() + ": " + no_entry},
      {s / "no" / "folder" / "x", 100, ReadFault::Open,
       "could not open " + (s / "no" / "folder" / "x").string() + ": " + no_entry},
      {s / "folder", 100, ReadFault::Open,
       "could not open " + (s / "folder").string() + ": " + std::system_category().message(EISDIR)},
      {s / "pipe", 100, ReadFault::NotRegular, "could not open " + (s / "pipe").string() + ": it is not a regular file"},
      {"/dev/null", 100, ReadFault::NotRegular, "could not open /dev/null: it is not a regular file"},
      {s / "eleven", 10, ReadFault::TooLarge, "could not open " + (s / "eleven").string() + ": it is larger than 10 bytes"},
      {s / "sparse", 1 << 20, ReadFault::TooLarge,
       "could not open " + (s / "sparse").string() + ": it is larger than 1048576 bytes"},
      // A name that is not UTF-8 is shown with U+FFFD, so the sentence stays text.
      {s / "caf\xe9", 100, ReadFault::Open, "could not open " + (s / "caf\xef\xbf\xbd").string() + ": " + no_entry},
  };
  for (const auto& c : cases) {
    const auto read = read_whole_file(c.path, c.limit);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().fault, c.fault) << c.path;
    EXPECT_EQ(read.error().error.message, c.message);
  }
}

// Files under /proc report a size of 0 yet have content: the limit holds for what is read.
TEST(ReadWholeFile, TheLimitHoldsForWhatIsReadNotForTheReportedSize) {
  struct stat st{};
  ASSERT_EQ(::stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  const auto whole = read_whole_file("/proc/self/status", 1 << 20);
  ASSERT_TRUE(whole) << whole.error().error.message;
  EXPECT_TRUE(whole->starts_with("Name:")) << *whole;
  const auto capped = read_whole_file("/proc/self/status", 16);
  ASSERT_FALSE(capped);
  EXPECT_EQ(capped.error().fault, ReadFault::TooLarge);
}

}  // namespace
}  // namespace zorl::product
