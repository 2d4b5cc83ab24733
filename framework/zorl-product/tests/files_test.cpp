#include "zorl/product/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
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

// A rename over a pipe or a device node would replace it with a file: a save through a
// link to one (an output named after /dev/full, say) must leave it in place.
TEST(WriteAtomic, ATargetThatIsNoRegularFileIsRefusedAndKept) {
  Scratch s;
  ASSERT_EQ(::mkfifo((s / "pipe").c_str(), 0600), 0);
  fs::create_symlink(s / "pipe", s / "link.json");
  for (const fs::path& target : {s / "pipe", s / "link.json"}) {
    const auto result = write_atomic(target, "new");
    ASSERT_FALSE(result) << target;
    EXPECT_EQ(result.error().message, "couldn't replace " + target.string() + ": it is not a regular file");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(s / "pipe")));
  }
  EXPECT_EQ(names_in(s.path()), (std::vector<std::string>{"link.json", "pipe"}));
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

// A write the system stops part way (here a file size limit of 16 bytes, as a full disk
// would) names the file the caller asked for, not the temporary one beside it, and
// leaves the old target and no temporary file.
TEST(WriteAtomic, AFailedWriteNamesTheFileAskedForAndLeavesNothingOfItsOwn) {
  struct Case {
    const char* name;
    std::function<core::Status(const fs::path&)> write;
  };
  const std::vector<Case> cases = {
      {"write_atomic", [](const fs::path& p) { return write_atomic(p, std::string(4096, 'n')); }},
      {"write_atomic_private", [](const fs::path& p) { return write_atomic_private(p, std::string(4096, 'n')); }},
      {"a batch", [](const fs::path& p) {
         AtomicBatch batch;
         if (auto written = batch.write(p, std::string(4096, 'n')); !written) return written;
         return batch.commit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    write_file(s / "badge.dst", "old");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto old_signal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const core::Status result = c.write(s / "badge.dst");
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, old_signal);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              "couldn't write " + (s / "badge.dst").string() + ": " + std::system_category().message(EFBIG));
    EXPECT_EQ(read_file(s / "badge.dst"), "old");
    EXPECT_EQ(names_in(s.path()), std::vector<std::string>{"badge.dst"});
  }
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

// Targets whose names are not UTF-8 share one temporary name per folder: their writers
// take turns as well, so no save renames another target's bytes into place.
TEST(WriteAtomic, TargetsSharingATemporaryNameDoNotMixTheirBytes) {
  Scratch s;
  const fs::path targets[] = {s / "\xff-one", s / "\xff-two"};
  ASSERT_EQ(atomic_temp_path(targets[0]), atomic_temp_path(targets[1]));
  constexpr std::size_t size = 64 * 1024;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    for (int w = 0; w < 3; ++w) {
      threads.emplace_back([&, t, w] {
        const std::string bytes(size, static_cast<char>('a' + 3 * t + w));
        for (int r = 0; r < 20; ++r) {
          if (!write_atomic(targets[t], bytes)) ++failures;
        }
      });
    }
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < 2; ++t) {
    const std::string last = read_file(targets[t]);
    ASSERT_EQ(last.size(), size);
    // One of this target's own writers, whole.
    EXPECT_GE(last[0], 'a' + 3 * t);
    EXPECT_LT(last[0], 'a' + 3 * t + 3);
    EXPECT_EQ(std::count(last.begin(), last.end(), last[0]), static_cast<long>(size));
  }
  EXPECT_EQ(names_in(s.path()).size(), 2u);
}

// ---- what a save finds beside and behind its target ----

mode_t mode_of(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A process that runs until the end of the scope.
struct RunningChild {
  pid_t pid = ::fork();
  RunningChild() {
    if (pid == 0) {
      for (;;) ::pause();
    }
  }
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;
  ~RunningChild() { end(); }
  void end() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

core::Status batch_write(const fs::path& target, std::string_view bytes) {
  AtomicBatch batch;
  if (auto written = batch.write(target, bytes); !written) return written;
  return batch.commit();
}

// A process of another program that runs until the end of the scope.
struct OtherProgram {
  pid_t pid = ::fork();
  OtherProgram() {
    if (pid == 0) {
      ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Until the child has become the other program it still carries this one's name.
    for (int i = 0; i < 2000 && names_this_program(); ++i) ::usleep(1000);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  ~OtherProgram() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  bool names_this_program() const {
    return read_file(fs::path("/proc") / std::to_string(pid) / "comm") == read_file("/proc/self/comm");
  }
};

// A save killed between writing its temporary file and the rename leaves that file
// behind; the next save into the same folder removes it, whatever its target, once its
// process has ended or the id belongs to another program, be the save write_atomic or
// a batch (whose temporary names carry a number after the process).
TEST(WriteAtomic, RemovesTheTemporariesOfEndedProcessesOnly) {
  for (const auto save : {&write_atomic, &batch_write}) {
    SCOPED_TRACE(save == &write_atomic ? "write_atomic" : "batch");
    Scratch s;
    const fs::path target = s / "t.tavel";
    ASSERT_TRUE(save(target, "old"));
    // No process can have this id: Linux hands out none above 2^22.
    const std::string dead = std::to_string(std::numeric_limits<pid_t>::max());
    RunningChild child;
    ASSERT_GT(child.pid, 0);
    const std::string live = ".t.tavel.tmp-" + std::to_string(child.pid);
    const OtherProgram other;
    ASSERT_GT(other.pid, 0);
    ASSERT_FALSE(other.names_this_program());

    std::vector<std::string> kept = {
        live,
        ".other.tavel.tmp-" + std::to_string(child.pid),  // another target's, still being written
        ".t.tavel.tmp-" + dead + ".bak",
        "t.tavel.tmp-" + dead,
        ".t.tavel.tmp-",
        ".t.tavel.tmp-0123",  // getpid() is never written with a leading zero
        ".t.tavel.tmp-12x",
        ".t.tavel.tmp--5",
        ".t.tavel.tmp-99999999999",  // beyond any process id
        ".t.tavel.tmp-" + dead + "-",
        ".t.tavel.tmp-" + dead + "-07",
        ".t.tavel.tmp-" + dead + "-1-2",
        ".t.tavel.tmp-" + std::to_string(child.pid) + "-3",
    };
    for (const auto& name : kept) write_file(s / name, "partial");
    const std::vector<std::string> removed = {
        ".t.tavel.tmp-" + dead,
        ".t.tavel.tmp-" + dead + "-12",
        ".other.tavel.tmp-" + dead,                       // another target's
        ".file.tmp-" + dead,                              // a target without a usable name
        ".library.json.tmp-" + std::to_string(other.pid),  // the id is another program's now
    };
    for (const auto& name : removed) write_file(s / name, "partial");
    // A link of that shape is another program's, and stays.
    fs::create_symlink("t.tavel", s / (".link.tmp-" + dead));
    kept.push_back(".link.tmp-" + dead);
    // A folder of that shape is not a temporary file and is never removed.
    const std::string folder = ".t.tavel.tmp-" + std::to_string(std::numeric_limits<pid_t>::max() - 1);
    fs::create_directories(s / folder / "inside");

    ASSERT_TRUE(save(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    kept.push_back("t.tavel");
    kept.push_back(folder);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names_in(s.path()), kept);
    EXPECT_EQ(read_file(s / live), "partial");

    // Once its process has ended, the file goes with the next save, of any target there.
    child.end();
    ASSERT_TRUE(save(s / "another.dst", "newer"));
    EXPECT_FALSE(fs::exists(s / live));
    EXPECT_FALSE(fs::exists(s / (live + "-3")));
    EXPECT_FALSE(fs::exists(s / (".other.tavel.tmp-" + std::to_string(child.pid))));
    EXPECT_EQ(read_file(target), "new");
  }
}

// A writer killed before its rename: a forked child writes its temporary file under
// its own id and dies. A save of another file into that folder clears it; a save into
// another folder does not look there.
TEST(WriteAtomic, AKilledWritersTemporaryGoesWithTheNextSaveIntoItsFolder) {
  Scratch s;
  const fs::path target = s / "designs" / "badge.tavel";
  fs::create_directories(target.parent_path());
  fs::path left;
  {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipe_fds[0]);
      const std::string temp = atomic_temp_path(target).string();
      write_file(temp, "half of a design");
      (void)!::write(pipe_fds[1], temp.data(), temp.size());
      ::close(pipe_fds[1]);
      ::pause();  // killed here, before any rename
    }
    ::close(pipe_fds[1]);
    std::string name;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) name.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    left = name;
    ASSERT_EQ(left, target.parent_path() / (".badge.tavel.tmp-" + std::to_string(pid)));
  }
  ASSERT_TRUE(fs::exists(left));
  ASSERT_TRUE(write_atomic(s / "elsewhere" / "session.json", "{}"));
  EXPECT_TRUE(fs::exists(left));
  ASSERT_TRUE(write_atomic(s / "designs" / "recovery-1.tavel", "{}"));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_FALSE(fs::exists(target));
}

TEST(WriteAtomic, ALinkStaysALinkAndTheFileItNamesGetsTheBytes) {
  Scratch s;
  const fs::path real = s / "real";
  const fs::path links = s / "links";
  write_file(real / "a.tavel", "old");
  fs::create_directories(links);
  struct Case {
    const char* what;
    fs::path link;
    fs::path points_to;
    fs::path written;
  };
  const Case cases[] = {
      {"relative, same folder", real / "near.tavel", "a.tavel", real / "a.tavel"},
      {"relative, another folder", links / "far.tavel", "../real/a.tavel", real / "a.tavel"},
      {"absolute", links / "abs.tavel", real / "a.tavel", real / "a.tavel"},
      {"a chain of two", links / "chain.tavel", "far.tavel", real / "a.tavel"},
      {"dangling: the missing file is made", links / "new.tavel", "../real/b.tavel", real / "b.tavel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_symlink(c.points_to, c.link);
    ASSERT_TRUE(write_atomic(c.link, c.what));
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(fs::read_symlink(c.link), c.points_to);
    EXPECT_EQ(read_file(c.written), c.what);
  }
  // The temporary files went beside the real files and none was left anywhere.
  EXPECT_EQ(names_in(real), (std::vector<std::string>{"a.tavel", "b.tavel", "near.tavel"}));
  EXPECT_EQ(names_in(links), (std::vector<std::string>{"abs.tavel", "chain.tavel", "far.tavel", "new.tavel"}));

  fs::create_symlink("loop-b", links / "loop-a");
  fs::create_symlink("loop-a", links / "loop-b");
  const auto looped = write_atomic(links / "loop-a", "x");
  ASSERT_FALSE(looped);
  EXPECT_TRUE(looped.error().message.starts_with("couldn't replace " + (links / "loop-a").string() + ": "))
      << looped.error().message;
  EXPECT_TRUE(fs::is_symlink(links / "loop-a") && fs::is_symlink(links / "loop-b"));
  EXPECT_EQ(names_in(links).size(), 6u);
}

TEST(WriteAtomic, AnExistingTargetKeepsItsPermissionBitsAndANewOneGetsTheDefault) {
  Scratch s;
  for (const mode_t mode : {0600u, 0640u, 0644u, 0444u, 0700u, 0755u}) {
    const fs::path path = s / ("mode-" + std::to_string(mode));
    write_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(write_atomic(path, "new"));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
  }
  // Through a link, the mode of the file it names.
  write_file(s / "private", "old");
  ASSERT_EQ(::chmod((s / "private").c_str(), 0600), 0);
  fs::create_symlink("private", s / "link");
  ASSERT_TRUE(write_atomic(s / "link", "new"));
  EXPECT_EQ(mode_of(s / "private"), 0600u);

  // A new file gets what the umask leaves of 0666, even after the private saves above.
  const mode_t before = ::umask(027);
  const auto made = write_atomic(s / "made", "new");
  ::umask(before);
  ASSERT_TRUE(made);
  EXPECT_EQ(mode_of(s / "made"), 0640u);
}

// ---- bounded whole-file reads ----

// Nothing changes before the commit; then every file is in place at once and no
// temporary file is left. A target written twice gets the later bytes.
TEST(AtomicBatch, ReplacesEveryFileAtTheCommitAndNotBefore) {
  Scratch s;
  write_file(s / "a.json", "old a");
  AtomicBatch batch;
  ASSERT_TRUE(batch.write(s / "a.json", "new a"));
  ASSERT_TRUE(batch.write(s / "sub" / "b.dst", std::string("b\0b", 3)));
  ASSERT_TRUE(batch.write(s / "c.json", "first c"));
  ASSERT_TRUE(batch.write(s / "c.json", "second c"));
  EXPECT_EQ(read_file(s / "a.json"), "old a");
  EXPECT_FALSE(fs::exists(s / "sub" / "b.dst"));
  EXPECT_FALSE(fs::exists(s / "c.json"));

  ASSERT_TRUE(batch.commit());
  EXPECT_EQ(read_file(s / "a.json"), "new a");
  EXPECT_EQ(read_file(s / "sub" / "b.dst"), std::string("b\0b", 3));
  EXPECT_EQ(read_file(s / "c.json"), "second c");
  EXPECT_EQ(names_in(s.path()), (std::vector<std::string>{"a.json", "c.json", "sub"}));
  EXPECT_EQ(names_in(s / "sub"), std::vector<std::string>{"b.dst"});
  EXPECT_TRUE(batch.commit());  // an empty batch commits nothing
}

TEST(AtomicBatch, WithoutACommitNoTargetChangesAndNoTemporaryStays) {
  Scratch s;
  write_file(s / "a.json", "old a");
  {
    AtomicBatch batch;
    ASSERT_TRUE(batch.write(s / "a.json", "new a"));
    ASSERT_TRUE(batch.write(s / "b.json", "new b"));
  }
  EXPECT_EQ(read_file(s / "a.json"), "old a");
  EXPECT_EQ(names_in(s.path()), std::vector<std::string>{"a.json"});
}

// As with write_atomic: a link stays a link and an existing target keeps its permission
// bits. A target that cannot be replaced keeps its old content and stops the commit
// there, as a run of write_atomic calls would stop, so the targets after it stay too.
TEST(AtomicBatch, TargetsAreReplacedAsWriteAtomicReplacesThem) {
  Scratch s;
  write_file(s / "real", "old");
  fs::create_symlink("real", s / "link");
  write_file(s / "private", "old");
  ASSERT_EQ(::chmod((s / "private").c_str(), 0640), 0);
  write_file(s / "folder" / "inside.txt", "old");
  write_file(s / "after", "old");
  AtomicBatch batch;
  ASSERT_TRUE(batch.write(s / "link", "through the link"));
  ASSERT_TRUE(batch.write(s / "private", "new"));
  ASSERT_TRUE(batch.write(s / "folder", "cannot replace a folder"));
  ASSERT_TRUE(batch.write(s / "after", "new"));
  const auto committed = batch.commit();
  ASSERT_FALSE(committed);
  EXPECT_TRUE(committed.error().message.starts_with("couldn't replace ")) << committed.error().message;
  EXPECT_TRUE(fs::is_symlink(s / "link"));
  EXPECT_EQ(read_file(s / "real"), "through the link");
  EXPECT_EQ(read_file(s / "private"), "new");
  struct stat st{};
  ASSERT_EQ(::stat((s / "private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(s / "folder" / "inside.txt"), "old");
  EXPECT_EQ(read_file(s / "after"), "old");
  EXPECT_EQ(names_in(s.path()), (std::vector<std::string>{"after", "folder", "link", "private", "real"}));
}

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
