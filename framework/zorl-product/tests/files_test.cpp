#include "zorl/product/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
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

}  // namespace
}  // namespace zorl::product
