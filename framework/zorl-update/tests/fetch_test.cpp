/*
 * Checks downloading, checksums and staging against files on disk, a source in memory and a local
 * HTTPS server that runs as a child process. The network tests share one server: a test puts a
 * file into its folder, asks for an address whose path picks the server's behaviour, such as
 * /dl/cut70/, and reads the request log to see what was really sent. That log grows through the
 * whole suite, so tests compare it with its length from before. The records must be installed
 * before agents are made, because their limits and user agents come from there.
 */
#include "zorl/update/fetch.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "records.hpp"

// POSIX leaves this declaration to the program. The server process is started with it and so
// inherits the environment.
extern char** environ;

namespace zorl::update::fetch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_records::alpha;
using test_records::alpha_product;
using test_records::alpha_services;

// Tests call this themselves so that each can also run alone; installing the same records again is
// accepted.
void install_records() {
  install(alpha);
  install_services(alpha_services);
}

// A file that can't be opened reads as an empty string, just like an empty file, so an empty
// result does not prove that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  // Truncating matters when a shorter text replaces a longer one: no old tail may stay behind.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes in every
// run and a failure can be repeated. Different seeds keep the files of different tests apart.
std::string random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::string bytes(n, '\0');
  for (auto& b : bytes) b = static_cast<char>(gen() & 0xff);
  return bytes;
}

// Output of a shell command, for the outside tools the tests compare with.
std::string run(const std::string& command) {
  // The exit status is not looked at. A tool that is missing or fails shows up as empty or short
  // output, which the caller has to test.
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Single quotes keep spaces and other shell characters as they are; the path itself must not
// contain a single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zorl-fetch-XXXXXX").string();
    // mkdtemp writes the random ending into the pattern in place, so the pattern is the real path
    // afterwards. On failure the path stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Links inside the folder are removed as links, so a target outside it is not emptied.
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// ---------------------------------------------------------------------------------------
// Checksums, size checks and pruning on disk.

TEST(Sha256File, KnownDigestsAndTheOutsideTool) {
  TempDir dir;
  struct Case {
    std::string name;
    std::string bytes;
    std::string want;  // empty: compare with sha256sum
  };
  // The sizes lie one below, at and one above 256 KiB, so a hash that reads in blocks of that size
  // would show a byte lost or counted twice at the edge. The last one, 798777 bytes, ends in a
  // partial block.
  const std::vector<Case> cases = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"one", random_bytes(1, 1), ""},
      {"block_less_one", random_bytes(256 * 1024 - 1, 2), ""},
      {"block", random_bytes(256 * 1024, 3), ""},
      {"block_and_one", random_bytes(256 * 1024 + 1, 4), ""},
      {"several_blocks", random_bytes(3 * 256 * 1024 + 12345, 5), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.path() / c.name;
    write_file(path, c.bytes);
    std::string want = c.want;
    // sha256sum prints the digest, 64 hexadecimal digits, before the file name.
    if (want.empty()) want = run("sha256sum " + quoted(path)).substr(0, 64);
    // Stops here when the outside tool gave nothing, before an empty text is taken for the
    // expected digest.
    ASSERT_EQ(want.size(), 64u);
    const auto got = sha256_file(path);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, want);
  }
  EXPECT_FALSE(sha256_file(dir.path() / "missing"));
  EXPECT_FALSE(sha256_file(dir.path()));  // a folder cannot be read as a file
}

// The size is compared first: the case with size 2 and an empty checksum is wrong in both, and the
// error speaks of the size. The checksum has to match as text, so upper case letters or a digest
// one digit short are refused.
TEST(CheckSized, LengthThenChecksumExactly) {
  TempDir dir;
  const auto path = dir.path() / "release.bin";
  write_file(path, "abc");
  const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  std::string upper = digest;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    std::uint64_t size;
    std::string sha;
    std::optional<std::string> error;
  };
  for (const auto& c : {
           Case{3, digest, std::nullopt},
           Case{4, digest, "the download is 3 bytes, not the 4 its release says"},
           Case{2, "", "the download is 3 bytes, not the 2 its release says"},
           Case{3, upper, "the download doesn't match its release's checksum"},
           Case{3, digest.substr(0, 63), "the download doesn't match its release's checksum"},
       }) {
    SCOPED_TRACE(c.size);
    const auto got = check_sized(path, c.size, c.sha);
    if (c.error) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, *c.error);
    } else {
      EXPECT_TRUE(got) << got.error().message;
    }
  }
  const auto missing = check_sized(dir.path() / "gone", 3, digest);
  ASSERT_FALSE(missing);
  // The error for a missing file has to name the path.
  EXPECT_NE(missing.error().message.find("gone"), std::string::npos);
}

// Two things are kept besides the named version: the folder "packs", and entries that are not
// folders. That is why the file named 1.1.0 survives while the folders 1.2.0 and 0.9.9 go with all
// they hold.
TEST(PruneIn, RemovesOnlyOtherVersionFolders) {
  TempDir dir;
  TempDir outside;
  const auto& root = dir.path();
  for (const char* name : {"1.2.0", "1.3.0", "packs", "0.9.9"}) fs::create_directories(root / name / "inner");
  write_file(root / "1.2.0" / "inner" / "Alpha.tar.gz", "old");
  write_file(root / "updates.json", "{}");
  write_file(root / "1.1.0", "a file named like a version");
  write_file(outside.path() / "keep.txt", "mine");
  // One link leads to a folder and one to a file, because pruning treats them differently: the
  // first counts as a folder and goes, the second stays.
  fs::create_directory_symlink(outside.path(), root / "linked");
  fs::create_symlink(root / "updates.json", root / "file-link");

  prune_in(root, "1.3.0");

  EXPECT_FALSE(fs::exists(root / "1.2.0"));
  EXPECT_FALSE(fs::exists(root / "0.9.9"));
  EXPECT_TRUE(fs::is_directory(root / "1.3.0" / "inner"));
  EXPECT_TRUE(fs::is_directory(root / "packs" / "inner"));
  EXPECT_TRUE(fs::is_regular_file(root / "updates.json"));
  EXPECT_TRUE(fs::is_regular_file(root / "1.1.0"));
  EXPECT_TRUE(fs::is_symlink(root / "file-link"));
  // The link to a folder elsewhere is removed as an entry; its target is left alone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "linked")));
  // This would fail if pruning had gone through the link and emptied the folder behind it.
  EXPECT_EQ(read_file(outside.path() / "keep.txt"), "mine");

  prune_in(root / "no-such-folder", "1.3.0");  // nothing to list: nothing happens
}

TEST(PruneIn, NamesCompareByteForByte) {
  TempDir dir;
  // A capital letter or a trailing space makes a different name, so "Packs" and "1.3.0 " are not
  // covered by the exceptions.
  for (const char* name : {"Packs", "1.3.0 ", "1.3.0"}) fs::create_directories(dir.path() / name);
  prune_in(dir.path(), "1.3.0");
  EXPECT_FALSE(fs::exists(dir.path() / "Packs"));
  EXPECT_FALSE(fs::exists(dir.path() / "1.3.0 "));
  EXPECT_TRUE(fs::exists(dir.path() / "1.3.0"));
}

// ---------------------------------------------------------------------------------------
// Agents, base addresses, failure words and the offline source.

TEST(Agents, LimitsAndUserAgents) {
  install_records();
  const auto feed = http_agent(20s);
  const auto stall = stall_agent();
  const auto https = Https::with_bases({"https://a.example.org"});
  // The cases hold references to the agents above, which therefore have to be named objects that
  // live through the loop.
  struct Case {
    const char* name;
    const Agent& agent;
    std::chrono::nanoseconds connect;
    // None means that there is no limit of that kind. The plain agent bounds the whole transfer;
    // the stall agent bounds the wait for the answer and the body separately, so a long download
    // is not ended by one overall limit.
    std::optional<std::chrono::nanoseconds> overall, head, body;
    const char* user_agent;
  };
  // The plain agents name the product with its version; the stall agent leaves the version out.
  // Its connect limit is 20 s and not the 8 s of the service settings.
  for (const auto& c : {
           Case{"feed", feed, 8s, 20s, std::nullopt, std::nullopt, "Alpha/2.4.1 (Linux)"},
           Case{"stall", stall, 20s, std::nullopt, 30s, 1800s, "Alpha (Linux)"},
           Case{"source feed", https.feed_agent(), 8s, 20s, std::nullopt, std::nullopt, "Alpha/2.4.1 (Linux)"},
           // The test configuration does not resume, so its downloads get the plain agent.
           Case{"source download", https.download_agent(), 8s, 900s, std::nullopt, std::nullopt, "Alpha/2.4.1 (Linux)"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.agent.connect_limit, c.connect);
    EXPECT_EQ(c.agent.overall_limit, c.overall);
    EXPECT_EQ(c.agent.head_limit, c.head);
    EXPECT_EQ(c.agent.body_limit, c.body);
    EXPECT_EQ(c.agent.user_agent, c.user_agent);
    EXPECT_FALSE(c.agent.statuses_as_failures);
    EXPECT_TRUE(c.agent.system_tls);
    EXPECT_TRUE(c.agent.extra_ca.empty());
  }
  EXPECT_FALSE(https.resumable());
  // The list given to with_bases is kept as it is.
  EXPECT_EQ(https.bases(), std::vector<std::string>{"https://a.example.org"});
}

TEST(ServerBases, OverrideReplacesTheList) {
  install_records();
  // The variable's name is derived from the product, so each product has an override of its own.
  const std::string var = alpha_product.env_name(server_override_var);
  ASSERT_EQ(var, "ZORLTEST_UPDATE_SERVER");
  const std::vector<std::string> configured = {"https://updates.example.org", "https://fallback.example.org"};
  struct Case {
    std::optional<std::string> value;
    std::vector<std::string> want;
  };
  // A value that is not blank replaces the whole list with one base, and the slashes at its end
  // are taken off. "///" is not blank, so it leaves one empty base and does not bring back the
  // configured list.
  for (const auto& c : {
           Case{std::nullopt, configured},
           Case{"", configured},
           Case{" \t\n ", configured},
           Case{"https://local.test//", {"https://local.test"}},
           Case{"https://local.test/v2/", {"https://local.test/v2"}},
           Case{"///", {""}},
           // Only the blank test trims: white space around a value stays, and a slash
           // before it is not at the end.
           Case{" https://local.test/ ", {" https://local.test/ "}},
       }) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    if (c.value) {
      ::setenv(var.c_str(), c.value->c_str(), 1);
    } else {
      ::unsetenv(var.c_str());
    }
    // The variable is read at each call: the same process sees a different answer for every case.
    EXPECT_EQ(server_bases(), c.want);
    EXPECT_EQ(Https::create().bases(), c.want);
  }
  ::unsetenv(var.c_str());
}

TEST(FailWords, EveryKind) {
  struct Case {
    Fail fail;
    const char* words;
  };
  // These words end up in messages on screen, and the updater compares the text "cancelled" to
  // tell a cancel from a failure. Short carries the bytes present first and the expected size
  // second.
  for (const auto& c : {
           Case{{fail::Network{"Could not resolve host: x"}}, "Could not resolve host: x"},
           Case{{fail::Status{503}}, "the download answered 503"},
           Case{{fail::RangeRefused{}}, "the download didn't match the server's file"},
           Case{{fail::File{"/u/x.part: Permission denied"}}, "/u/x.part: Permission denied"},
           Case{{fail::TooBig{}}, "the download is bigger than its release says"},
           Case{{fail::Write{"/u/x.part: No space left on device"}}, "/u/x.part: No space left on device"},
           Case{{fail::Short{70, 100}}, "the download stopped at 70 of 100 bytes; it carries on from there next time"},
           Case{{fail::Cancelled{}}, "cancelled"},
       }) {
    EXPECT_EQ(c.fail.words(), c.words);
  }
}

// Each way of fetching is refused with the product's name in the text, except the legacy one,
// which has no error to give and returns none.
TEST(Nowhere, NeverGoesOnline) {
  install_records();
  TempDir dir;
  const Nowhere nowhere;
  std::atomic<std::uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  const auto feed = nowhere.feed("stable", "linux-x64");
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error().message, "this copy of Alpha doesn't go online");
  const auto got = nowhere.download("https://dl.example.org/1.0.0/a", dir.path() / "a.part", 10, progress, cancel);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "this copy of Alpha doesn't go online");
  // The refusal has to come before the destination is opened.
  EXPECT_FALSE(fs::exists(dir.path() / "a.part"));
  EXPECT_EQ(nowhere.legacy("https://dl.example.org/feed.txt"), std::nullopt);
}

// The configuration is installed once per process, so a configuration that resumes is
// tried in a process of its own.
TEST(HttpsDeathTest, ResumingConfigurationPicksTheStallAgent) {
  // The child runs the test program from the start, so it holds no configuration yet; a plain fork
  // could already have alpha installed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const Config resuming = [] {
    Config config{.product = alpha_product,
                  .helper = std::nullopt,
                  .installer = std::nullopt,
                  .defaults = {},
                  .keys = {},
                  .downloads = "https://dl.example.org/"};
    // This setting makes with_bases choose the stall agent for downloads. The feed agent keeps its
    // overall limit of 20 s either way.
    config.resume = true;
    return config;
  }();
  EXPECT_EXIT(
      {
        install(resuming);
        install_services(alpha_services);
        const auto https = Https::with_bases({"https://a.example.org"});
        const auto& agent = https.download_agent();
        const bool stall = agent.connect_limit == 20s && !agent.overall_limit && agent.head_limit == 30s &&
                           agent.body_limit == 1800s && agent.user_agent == "Alpha (Linux)";
        std::_Exit(https.resumable() && stall && https.feed_agent().overall_limit == 20s ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Https, NoBasesNoServer) {
  install_records();
  // With an empty list there is no base whose error could be given, so the feed needs a text of
  // its own. The agents are not used.
  const Https https({}, http_agent(1s), http_agent(1s), false);
  const auto got = https.feed("stable", "linux-x64");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "no server is set");
}

// A source that serves one file from memory, for staging without a network.
class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  core::Result<core::json::Value> feed(std::string_view, std::string_view) const override {
    return core::fail_with("no feed here");
  }
  core::Status download(std::string_view address, const fs::path& destination, std::uint64_t,
                        std::atomic<std::uint64_t>& progress, const std::atomic<bool>&) const override {
    // The address is noted before anything is written, so a test can count the downloads.
    addresses.emplace_back(address);
    write_file(destination, bytes_);
    // Adds to the counter and does not set it, so the total is right when the caller starts it
    // from zero.
    progress.fetch_add(bytes_.size());
    return {};
  }
  std::optional<std::string> legacy(std::string_view) const override { return std::nullopt; }
  // Mutable because download is const in the interface, yet the tests need to see its calls.
  mutable std::vector<std::string> addresses;

 private:
  std::string bytes_;
};

// The size follows the given bytes while the checksum comes separately, so a test can describe a
// release of the right length with the wrong content.
manifest::Manifest release_of(std::string url, std::string_view bytes, std::string sha256) {
  manifest::Manifest m;
  m.version = "1.3.0";
  m.url = std::move(url);
  m.size = bytes.size();
  m.sha256 = std::move(sha256);
  return m;
}

// The SHA-256 digest of the three bytes "abc".
const std::string abc_sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

Config config_for(std::string_view downloads, bool resume) {
  Config config{.product = alpha_product,
                .helper = std::nullopt,
                .installer = std::nullopt,
                .defaults = {},
                .keys = {},
                .downloads = downloads};
  // The host of this address appears in the refusal of a release that lies outside the downloads
  // address.
  config.site_address = "https://alpha.example.org/download";
  config.resume = resume;
  return config;
}

// The release address has to begin with the configured downloads address, compared as plain text.
// The cases are a neighbouring folder, an address that ends before the prefix does, http in place
// of https, and the scheme in capitals, which a comparison that normalises addresses would let
// through.
TEST(FetchAndStage, WrongPrefixIsRefusedBeforeAnyFolder) {
  TempDir dir;
  const MemorySource source("abc");
  std::atomic<std::uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  const auto config = config_for("https://dl.example.org/alpha/", true);
  for (const char* url : {"https://dl.example.org/beta/1.3.0/Alpha.tar.gz", "https://dl.example.org/alph",
                          "http://dl.example.org/alpha/1.3.0/Alpha.tar.gz", "HTTPS://dl.example.org/alpha/1.3.0/a"}) {
    SCOPED_TRACE(url);
    const auto folder = dir.path() / "Updates" / "1.3.0";
    const auto got = fetch_and_stage(config, source, release_of(url, "abc", abc_sha), folder, progress, cancel);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "the release isn't on alpha.example.org");
    // Not even the parent folder may be made, so the test of the address has to come before any
    // work on disk.
    EXPECT_FALSE(fs::exists(dir.path() / "Updates"));
  }
  EXPECT_TRUE(source.addresses.empty());
}

TEST(FetchAndStage, StagesChecksAndFindsAgain) {
  for (const bool resume : {false, true}) {
    SCOPED_TRACE(resume);
    TempDir dir;
    const auto updates = dir.path() / "Updates";
    // A folder of another version, there to show whether staging prunes.
    fs::create_directories(updates / "1.2.0");
    const auto config = config_for("https://dl.example.org/", resume);
    const MemorySource source("abc");
    std::atomic<std::uint64_t> progress{0};
    std::atomic<bool> cancel{false};
    const auto release = release_of("https://dl.example.org/1.3.0/Alpha.tar.gz", "abc", abc_sha);

    const auto first = fetch_and_stage(config, source, release, updates / "1.3.0", progress, cancel);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, updates / "1.3.0" / "Alpha.tar.gz");
    EXPECT_EQ(read_file(*first), "abc");
    // The download is written under the .part name and gets its final name after the checks, so no
    // half-written file carries the release's name.
    EXPECT_FALSE(fs::exists(updates / "1.3.0" / "Alpha.tar.gz.part"));
    EXPECT_EQ(source.addresses, std::vector<std::string>{release.url});
    // Only resumable downloads clear other versions' folders.
    EXPECT_EQ(fs::exists(updates / "1.2.0"), !resume);

    progress = 0;
    // The staged file still has the right size and checksum, so it is given back without asking
    // the source. The counter is set to its 3 bytes all the same.
    const auto again = fetch_and_stage(config, source, release, updates / "1.3.0", progress, cancel);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(source.addresses.size(), 1u);  // nothing downloaded the second time
    EXPECT_EQ(progress.load(), 3u);
  }
}

TEST(FetchAndStage, WrongContentKeepsThePartOnlyForPlainDownloads) {
  for (const bool resume : {false, true}) {
    SCOPED_TRACE(resume);
    TempDir dir;
    const auto folder = dir.path() / "Updates" / "1.3.0";
    const auto config = config_for("https://dl.example.org/", resume);
    const MemorySource source("abd");  // the right size, the wrong bytes
    std::atomic<std::uint64_t> progress{0};
    std::atomic<bool> cancel{false};
    const auto release = release_of("https://dl.example.org/1.3.0/Alpha.tar.gz", "abc", abc_sha);
    // A damaged staged copy is not taken: the release is fetched again.
    fs::create_directories(folder);
    write_file(folder / "Alpha.tar.gz", "xyz");

    const auto got = fetch_and_stage(config, source, release, folder, progress, cancel);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "the download doesn't match its release's checksum");
    EXPECT_EQ(source.addresses.size(), 1u);
    // A resumed attempt would take the wrong bytes as its beginning and could not end well, so the
    // file is removed. A plain attempt overwrites it from the start, so there it may stay.
    EXPECT_EQ(fs::exists(folder / "Alpha.tar.gz.part"), !resume);
    // The old file is left as it was: a new download takes its place after passing the checks, and
    // this one did not.
    EXPECT_EQ(read_file(folder / "Alpha.tar.gz"), "xyz");
  }
}

TEST(FetchAndStage, AddressWithoutSlashNamesTheWholeFile) {
  TempDir dir;
  // An empty downloads address is the beginning of every address, so even a bare file name is let
  // through.
  const auto config = config_for("", false);
  const MemorySource source("abc");
  std::atomic<std::uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  const auto got = fetch_and_stage(config, source, release_of("Alpha.bin", "abc", abc_sha), dir.path() / "1.3.0",
                                   progress, cancel);
  ASSERT_TRUE(got) << got.error().message;
  // The file name is what follows the last slash; without a slash it is the whole address.
  EXPECT_EQ(got->filename(), "Alpha.bin");
}

// ---------------------------------------------------------------------------------------
// The network, against the local test server.

// The Python test server, started once per test process with its own certificate
// authority; it stops when the process ends and its standard input closes.
class Server {
 public:
  Server() {
    // Two pipes: one holds the server's standard input open, the other brings back the line with
    // its port. Index 0 is the reading end and index 1 the writing end.
    int in[2];
    int out[2];
    // Only the copies made for the child stay open across its start.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child must not get the writing end of its own input. If it held a copy, it would not see
    // the input close when this process ends.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string script = std::string(TAVELO_SOURCE_DIR) + "/framework/zorl-update/tests/fetch_server.py";
    const std::string folder = dir_.path().string();
    std::vector<std::string> args = {"python3", script, "--folder", folder, "--lifetime", "120"};
    std::vector<char*> argv;
    // The argument list takes plain pointers into these strings and ends with a null pointer, so
    // the strings must not change until the child is started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // Kept open as long as the server should run; closing it is the signal to stop.
    stdin_ = in[1];
    if (spawned != 0) {
      // The value is unspecified after a failed start. The destructor must not wait for or kill a
      // process by such a number.
      pid_ = -1;
      ::close(out[0]);
      return;
    }
    // Wait for "port N", at most 30 s (making the certificates takes a moment).
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
      char buffer[256];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      // Zero means that the child closed its output, for instance because it ended early; a
      // negative count is an error.
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // For "port 4711" the number starts at character 5, and atoi stops at the line end. With any
    // other text the port stays 0 and ready() is false.
    if (line.starts_with("port ")) port_ = std::atoi(line.c_str() + 5);
  }
  ~Server() {
    // The end of its input asks the server to stop. It then has about a second, 50 rounds of 20
    // ms, before it is killed, and waiting for it collects the process so that none is left
    // behind.
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(20ms);
      }
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Two copies would close the same descriptor and stop the same process twice.
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool ready() const { return port_ > 0; }
  std::string url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  fs::path ca() const { return dir_.path() / "ca.pem"; }
  fs::path files() const { return dir_.path() / "files"; }
  // The server reads its files from this folder, so a test can add one while it runs.
  void put(const std::string& name, std::string_view bytes) const { write_file(files() / name, bytes); }

  // The requests the server has seen, oldest first.
  std::vector<nlohmann::json> requests() const {
    // The log is read again from its beginning at every call, one JSON document a line. A line
    // that is not complete JSON throws and fails the test.
    std::vector<nlohmann::json> seen;
    std::istringstream lines(read_file(dir_.path() / "requests.log"));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) seen.push_back(nlohmann::json::parse(line));
    }
    return seen;
  }

 private:
  // The destructor's body stops the server first; the folder is removed after that, together with
  // this member.
  TempDir dir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  // Zero stands for a server that did not start.
  int port_ = 0;
};

// A socket on 127.0.0.1 that takes connections into its queue and never answers.
class SilentSocket {
 public:
  SilentSocket() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which asks the system for a free one; getsockname then tells which it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // After listen the system completes connections by itself. Since nobody accepts them, a client
    // connects and then waits in vain for the TLS handshake.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentSocket() { ::close(fd_); }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class Network : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    install_records();
    // The tests talk to 127.0.0.1 only; a proxy setting of the machine must not step in.
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
    // One server for the whole suite, because starting it and making its certificates takes time.
    server = new Server;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    // A fatal failure here keeps the test's body from running against a server that is not there.
    ASSERT_TRUE(server->ready()) << "the test server did not start";
    // Marks where this test's requests begin in the shared log.
    seen_before = server->requests().size();
  }

  // The requests made by this test.
  std::vector<nlohmann::json> requests() const {
    auto all = server->requests();
    // Everything after the mark, so a test counts its own requests from zero.
    return {all.begin() + static_cast<std::ptrdiff_t>(seen_before), all.end()};
  }

  // Adds the server's own authority to a copy of the agent; without it each connection would fail
  // on the certificate.
  static Agent trusting(Agent agent) {
    agent.extra_ca = server->ca();
    return agent;
  }
  // A source with short limits that trusts the test authority.
  static Https source(std::vector<std::string> bases, bool resumable = false) {
    // Pairs the flag with the matching download agent, as with_bases does, but with shorter limits
    // for the feed and for plain downloads.
    return Https(std::move(bases), trusting(http_agent(3s)), trusting(resumable ? stall_agent() : http_agent(10s)),
                 resumable);
  }

  static Server* server;
  // googletest makes a new object for each test, so this and the members below start afresh every
  // time, the folder included.
  std::size_t seen_before = 0;
  TempDir dir;
  std::atomic<std::uint64_t> progress{0};
  std::atomic<bool> cancel{false};
};

Server* Network::server = nullptr;

TEST_F(Network, FeedFromTheFirstBaseThatAnswers) {
  // The second base would answer 503, so an error or a second request would show that the order
  // was not kept.
  const auto https = source({server->url("/feed/ok"), server->url("/feed/json503")});
  const auto got = https.feed("stable", "linux-x64");
  ASSERT_TRUE(got) << got.error().message;
  // Channel and platform go in as they are; the remaining bases are not asked.
  EXPECT_EQ((*got)["path"], "/feed/ok/v1/updates?channel=stable&platform=linux-x64");
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["agent"], "Alpha/2.4.1 (Linux)");
  // The log holds a JSON null for a header that was not sent.
  EXPECT_EQ(seen[0]["range"], nullptr);

  // A document of exactly 256 KiB is still read.
  const auto exact = source({server->url("/feed/exact")}).feed("stable", "linux-x64");
  ASSERT_TRUE(exact) << exact.error().message;
  // Of the 262144 bytes, 11 belong to the JSON around the pad, which leaves 262133 for the pad
  // itself.
  EXPECT_EQ((*exact)["pad"].get<std::string>().size(), 256u * 1024 - 11);
}

TEST_F(Network, AnAgentKeepsItsConnections) {
  const auto https = source({server->url("/feed/ok")});
  ASSERT_TRUE(https.feed("stable", "linux-x64"));
  ASSERT_TRUE(https.feed("stable", "linux-x64"));
  // A copy of the source shares its agents' pool; a new source has its own.
  const Https copy = https;
  ASSERT_TRUE(copy.feed("stable", "linux-x64"));
  ASSERT_TRUE(source({server->url("/feed/ok")}).feed("stable", "linux-x64"));
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 4u);
  // The same peer means the same client port, and so the same connection. The fourth request comes
  // from a new source and has to open another one.
  EXPECT_EQ(seen[1]["peer"], seen[0]["peer"]);
  EXPECT_EQ(seen[2]["peer"], seen[0]["peer"]);
  EXPECT_NE(seen[3]["peer"], seen[0]["peer"]);
}

TEST_F(Network, FeedFailuresAndTheFirstBasesText) {
  // Taken from the parser itself, so the expected text follows its wording.
  const std::string html_error = core::json::parse("<html><body>Service Unavailable</body></html>").error().message;
  struct Case {
    const char* name;
    std::vector<std::string> bases;
    std::string error;
    std::size_t asked;
  };
  // An error status with a JSON body is reported by its number; with a body that is not JSON, the
  // parser's error is given. With two failing bases both are asked, and the first one's text is
  // kept whichever way round they stand.
  for (const auto& c : {
           Case{"json 503", {server->url("/feed/json503")}, "it answered 503", 1},
           Case{"html 503", {server->url("/feed/html503")}, html_error, 1},
           Case{"over 256 KiB", {server->url("/feed/big")}, "the answer is longer than 262144 bytes", 1},
           // Redirects are not followed: the redirect is the answer.
           Case{"redirect", {server->url("/feed/redirect")}, "it answered 302", 1},
           Case{"first of two", {server->url("/feed/json503"), server->url("/feed/html503")}, "it answered 503", 2},
           Case{"first of two again", {server->url("/feed/html503"), server->url("/feed/json503")}, html_error, 2},
       }) {
    SCOPED_TRACE(c.name);
    const std::size_t before = requests().size();
    const auto got = source(c.bases).feed("stable", "linux-x64");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, c.error);
    EXPECT_EQ(requests().size() - before, c.asked);
  }
}

TEST_F(Network, FeedMovesOnFromABaseThatTimesOut) {
  const SilentSocket silent;
  // The limit of 2 s is what ends the wait for the silent base; the second base then has to answer
  // as if nothing had happened.
  auto https = Https({silent.url(), server->url("/feed/ok")}, trusting(http_agent(2s)), trusting(http_agent(2s)), false);
  const auto got = https.feed("internal", "linux-x64");
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ((*got)["path"], "/feed/ok/v1/updates?channel=internal&platform=linux-x64");

  // When every base fails, the first one's text is given.
  https = Https({silent.url(), server->url("/feed/json503")}, trusting(http_agent(2s)), trusting(http_agent(2s)), false);
  const auto failed = https.feed("stable", "linux-x64");
  ASSERT_FALSE(failed);
  // The second base answered 503, so its text would show up here if the last error were kept.
  EXPECT_NE(failed.error().message.find("timed out"), std::string::npos) << failed.error().message;
}

TEST_F(Network, CertificatesAreChecked) {
  // Without the test authority the server's certificate is unknown: no request is made.
  const Https https({server->url("/feed/ok")}, http_agent(3s), http_agent(3s), false);
  const auto got = https.feed("stable", "linux-x64");
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().message.find("certificate"), std::string::npos) << got.error().message;
  server->put("a.bin", "abc");
  // Downloads use another agent than the feed, so the certificate has to be checked there as well.
  EXPECT_FALSE(https.download(server->url("/dl/range/a.bin"), dir.path() / "a", 3, progress, cancel));
  // An authority that is not the server's does not help.
  TempDir other;
  // Makes a self-signed authority that has not signed the server's certificate.
  run("cd " + quoted(other.path()) +
      " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout k.pem -out ca.pem -days 1"
      " -subj /CN=Other 2>/dev/null");
  auto agent = http_agent(3s);
  agent.extra_ca = other.path() / "ca.pem";
  EXPECT_FALSE(Https({server->url("/feed/ok")}, agent, agent, false).feed("stable", "linux-x64"));
  // The connection fails in the handshake, before a request is sent, so the log gains nothing in
  // this whole test.
  EXPECT_TRUE(requests().empty());
}

TEST_F(Network, ResumeFromFortyOfAHundred) {
  const std::string bytes = random_bytes(100, 7);
  server->put("r.bin", bytes);
  const auto part = dir.path() / "r.bin.part";
  // What curl gets for the same range is what the resumed download appends.
  const auto reference = dir.path() / "curl-range";
  run("curl -s --cacert " + quoted(server->ca()) + " -r 40- -o " + quoted(reference) + " " +
      server->url("/dl/range/r.bin"));
  // Confirms with an outside tool that the server handles ranges correctly, before the code under
  // test is measured against it.
  ASSERT_EQ(read_file(reference), bytes.substr(40));

  struct Case {
    const char* mode;
    std::optional<std::string> error;
    bool part_stays;
  };
  // The same range request gets three different answers. On 206 the 60 bytes are appended to the
  // 40. On 200 the whole file comes, and appending it would give 140 bytes, so writing starts
  // over. On 416 the partial file can't belong to this download and is deleted, so the next
  // attempt starts clear of it.
  for (const auto& c : {
           Case{"range", std::nullopt, true},  // 206 with the last 60 bytes
           Case{"whole", std::nullopt, true},  // 200: the file is written again from the start
           Case{"refuse", "the download didn't match the server's file", false},  // 416
       }) {
    SCOPED_TRACE(c.mode);
    write_file(part, bytes.substr(0, 40));
    const std::size_t before = requests().size();
    // Collects what the progress callback reports. The totals include the 40 bytes already on
    // disk, so the last one is 100 and not 60.
    std::vector<std::uint64_t> totals;
    const auto got = get_resuming(trusting(stall_agent()), server->url(std::string("/dl/") + c.mode + "/r.bin"), part,
                                  100, cancel, [&](std::uint64_t total) { totals.push_back(total); });
    const auto seen = requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back()["range"], "bytes=40-");
    EXPECT_EQ(seen.back()["agent"], "Alpha (Linux)");
    if (c.error) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().words(), *c.error);
      EXPECT_EQ(got.error(), Fail{fail::RangeRefused{}});
      EXPECT_FALSE(fs::exists(part));
      continue;
    }
    ASSERT_TRUE(got) << got.error().words();
    EXPECT_EQ(read_file(part), bytes);
    ASSERT_FALSE(totals.empty());
    EXPECT_EQ(totals.back(), 100u);
  }

  // Through the source, the counter ends at the whole size.
  write_file(part, bytes.substr(0, 40));
  // A source without bases is enough, since a download is given its full address.
  const auto https = source({}, true);
  const auto got = https.download(server->url("/dl/range/r.bin"), part, 100, progress, cancel);
  ASSERT_TRUE(got) << got.error().message;
  // The counter started from zero, so the 40 bytes already in the file were counted too.
  EXPECT_EQ(progress.load(), 100u);
  EXPECT_EQ(read_file(part), bytes);
}

TEST_F(Network, ResumedDownloadEdges) {
  const std::string bytes = random_bytes(100, 9);
  server->put("e.bin", bytes);
  server->put("big.bin", random_bytes(120, 10));
  const auto part = dir.path() / "e.bin.part";
  struct Case {
    const char* name;
    std::optional<std::string> partial;  // the .part file before the call
    std::string path;
    std::optional<std::string> range;  // the Range header sent
    std::optional<Fail> fail;
    std::optional<std::string> after;  // the .part file after the call; none: gone
  };
  // The limit is 100 bytes for every case. In "cut after 40" the 30 bytes that arrive join the 40
  // in the file, so the failure reports 70 of 100. An empty partial file sends no range. A refused
  // redirect leaves the partial file alone, while an oversized download removes it.
  const std::vector<Case> cases = {
      {"fresh", std::nullopt, "/dl/range/e.bin", std::nullopt, std::nullopt, bytes},
      // A partial file longer than the release is ignored and overwritten.
      {"longer part", random_bytes(150, 11), "/dl/range/e.bin", std::nullopt, std::nullopt, bytes},
      {"empty part", "", "/dl/range/e.bin", std::nullopt, std::nullopt, bytes},
      {"cut at 70", std::nullopt, "/dl/cut70/e.bin", std::nullopt, Fail{fail::Short{70, 100}}, bytes.substr(0, 70)},
      {"cut after 40", bytes.substr(0, 40), "/dl/cut30/e.bin", "bytes=40-", Fail{fail::Short{70, 100}},
       bytes.substr(0, 70)},
      {"bigger than the release", std::nullopt, "/dl/range/big.bin", std::nullopt, Fail{fail::TooBig{}}, std::nullopt},
      {"refused", std::nullopt, "/dl/status404/e.bin", std::nullopt, Fail{fail::Status{404}}, std::nullopt},
      {"redirect", bytes.substr(0, 10), "/dl/redirect/e.bin", "bytes=10-", Fail{fail::Status{302}}, bytes.substr(0, 10)},
      // Partial content is an answer to a range only.
      {"206 without a range", std::nullopt, "/dl/status206/e.bin", std::nullopt, Fail{fail::Status{206}}, std::nullopt},
      // A complete part asks for the range after its end; the server refuses it.
      {"complete part", bytes, "/dl/range/e.bin", "bytes=100-", Fail{fail::RangeRefused{}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Each case has to start without the file the case before it left; a missing file is no error
    // here.
    fs::remove(part, ec);
    if (c.partial) write_file(part, *c.partial);
    const std::size_t before = requests().size();
    // The callback may be null.
    const auto got = get_resuming(trusting(stall_agent()), server->url(c.path), part, 100, cancel, nullptr);
    if (c.fail) {
      ASSERT_FALSE(got);
      // Compares the kind of failure with its numbers, not just the words.
      EXPECT_EQ(got.error(), *c.fail) << got.error().words();
    } else {
      EXPECT_TRUE(got) << got.error().words();
    }
    const auto seen = requests();
    ASSERT_EQ(seen.size(), before + 1);
    if (c.range) {
      EXPECT_EQ(seen.back()["range"], *c.range);
    } else {
      EXPECT_EQ(seen.back()["range"], nullptr);
    }
    if (c.after) {
      EXPECT_EQ(read_file(part), *c.after);
    } else {
      EXPECT_FALSE(fs::exists(part));
    }
  }
  // The cut download carries on from its 70 bytes next time.
  write_file(part, bytes.substr(0, 70));
  EXPECT_TRUE(get_resuming(trusting(stall_agent()), server->url("/dl/range/e.bin"), part, 100, cancel, nullptr));
  // The range starts at the size of the partial file, so the 30 missing bytes are all that is
  // asked for.
  EXPECT_EQ(requests().back()["range"], "bytes=70-");
  EXPECT_EQ(read_file(part), bytes);
}

TEST_F(Network, ResumedDownloadNetworkFailures) {
  const SilentSocket silent;
  auto agent = trusting(stall_agent());
  // Shortened from 30 s so that the test ends soon.
  agent.head_limit = 1s;
  const auto part = dir.path() / "x.part";
  write_file(part, "0123");
  server->put("x.bin", random_bytes(100, 12));
  // The silent socket does not even finish the TLS handshake, while the server accepts the
  // connection and then holds back its answer. The head limit covers both waits, so the text is
  // the same.
  for (const std::string& url : {silent.url() + "/x.bin", server->url("/dl/silent/x.bin")}) {
    SCOPED_TRACE(url);
    const auto got = get_resuming(agent, url, part, 100, cancel, nullptr);
    ASSERT_FALSE(got);
    ASSERT_TRUE(std::holds_alternative<fail::Network>(got.error().kind)) << got.error().words();
    EXPECT_EQ(got.error().words(), "the server didn't answer within 1 seconds");
    EXPECT_EQ(read_file(part), "0123");  // a partial file stays for the next attempt
  }
  // Nothing listens on a closed port: the client's own text comes through.
  const auto refused = get_resuming(agent, "https://127.0.0.1:1/x.bin", part, 100, cancel, nullptr);
  ASSERT_FALSE(refused);
  // The connection is refused at once, so the kind is the same as for a wait that ran out, but
  // without the text about the limit.
  EXPECT_TRUE(std::holds_alternative<fail::Network>(refused.error().kind));
  EXPECT_FALSE(refused.error().words().empty());
}

TEST_F(Network, ResumedDownloadFileFailures) {
  server->put("f.bin", random_bytes(100, 17));
  // The folder "no" does not exist and the download does not make it, so opening the file is what
  // fails.
  const auto opened = get_resuming(trusting(stall_agent()), server->url("/dl/range/f.bin"),
                                   dir.path() / "no" / "f.part", 100, cancel, nullptr);
  ASSERT_FALSE(opened);
  const auto* file = std::get_if<fail::File>(&opened.error().kind);
  ASSERT_NE(file, nullptr) << opened.error().words();
  EXPECT_NE(file->text.find("No such file or directory"), std::string::npos) << file->text;

  // A device that is always full takes the open and refuses every write.
  const auto written = get_resuming(trusting(stall_agent()), server->url("/dl/range/f.bin"), "/dev/full", 100, cancel,
                                    nullptr);
  ASSERT_FALSE(written);
  const auto* write = std::get_if<fail::Write>(&written.error().kind);
  // A failed write is its own kind, apart from a failed open, because the answer had already begun
  // to arrive.
  ASSERT_NE(write, nullptr) << written.error().words();
  EXPECT_NE(write->text.find("No space left on device"), std::string::npos) << write->text;
  // The plain download has to give the cause on disk too, not a general transfer error.
  const auto plain = source({}).download(server->url("/dl/range/f.bin"), "/dev/full", 100, progress, cancel);
  ASSERT_FALSE(plain);
  EXPECT_NE(plain.error().message.find("No space left on device"), std::string::npos) << plain.error().message;
}

TEST_F(Network, OnlyWebAddressesAreFetched) {
  // The file really exists, so a client that allowed the scheme would succeed and the test would
  // notice.
  write_file(dir.path() / "local.bin", "local bytes");
  const std::string local = "file://" + (dir.path() / "local.bin").string();
  const auto https = source({});
  // The client refuses the scheme itself, before any answer could be looked at.
  const auto plain = https.download(local, dir.path() / "copy", 11, progress, cancel);
  ASSERT_FALSE(plain);
  EXPECT_NE(plain.error().message.find("\"file\""), std::string::npos) << plain.error().message;
  const auto resumed = get_resuming(trusting(stall_agent()), local, dir.path() / "copy", 11, cancel, nullptr);
  ASSERT_FALSE(resumed);
  EXPECT_TRUE(std::holds_alternative<fail::Network>(resumed.error().kind)) << resumed.error().words();
  EXPECT_FALSE(fs::exists(dir.path() / "copy"));
  // A base address goes through the same rule as a download address.
  EXPECT_FALSE(Https({"file://" + dir.path().string()}, trusting(http_agent(3s)), trusting(http_agent(3s)), false)
                   .feed("stable", "linux-x64"));
}

TEST_F(Network, OneSourceOnSeveralThreads) {
  const std::string bytes = random_bytes(512 * 1024, 18);
  server->put("t.bin", bytes);
  // One source is shared by all four threads, so its agents and their connections are used at the
  // same time.
  const auto https = source({server->url("/feed/ok")}, true);
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    // The loop variable is captured by value because it changes while the thread runs; everything
    // else outlives the threads and is captured by reference.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        // Each download has its own counter, flag and file, which leaves the source as the thing
        // shared.
        std::atomic<std::uint64_t> counter{0};
        const std::atomic<bool> stop{false};
        const auto path = dir.path() / ("t" + std::to_string(i) + "-" + std::to_string(round));
        if (https.feed("stable", "linux-x64") &&
            https.download(server->url("/dl/range/t.bin"), path, bytes.size(), counter, stop) &&
            counter.load() == bytes.size() && read_file(path) == bytes) {
          // Successes are counted in an atomic and judged after the threads have ended.
          ++good;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  // Four threads with three rounds each.
  EXPECT_EQ(good.load(), 12);
}

TEST_F(Network, BodyLimitEndsTheBodyAsCut) {
  const std::string bytes = random_bytes(100, 13);
  server->put("d.bin", bytes);
  auto agent = trusting(stall_agent());
  agent.body_limit = 1s;
  const auto part = dir.path() / "d.part";
  // One byte every 0.2 s would take 20 s; the body limit stops it after about one.
  const auto got = get_resuming(agent, server->url("/dl/drip/d.bin"), part, 100, cancel, nullptr);
  ASSERT_FALSE(got);
  // A body that runs out of time counts as cut short and not as a network failure, so the bytes so
  // far remain for a later attempt.
  const auto* cut = std::get_if<fail::Short>(&got.error().kind);
  ASSERT_NE(cut, nullptr) << got.error().words();
  EXPECT_LT(cut->received, 100u);
  EXPECT_EQ(cut->expected, 100u);
  // The reported count has to agree with the file, since the next range starts from the file's
  // size.
  EXPECT_EQ(read_file(part), bytes.substr(0, cut->received));
}

TEST_F(Network, CancelStopsBeforeTheNextBlock) {
  const std::string bytes = random_bytes(100, 14);
  server->put("c.bin", bytes);
  const auto part = dir.path() / "c.part";
  write_file(part, bytes.substr(0, 40));
  // Set by the progress callback once 42 bytes are in: the next block is not written.
  std::uint64_t last = 0;
  // The server sends one byte at a time, so the totals are 41 and then 42, where the callback sets
  // the flag. The next byte is neither written nor reported.
  const auto got = get_resuming(trusting(stall_agent()), server->url("/dl/drip/c.bin"), part, 100, cancel,
                                [&](std::uint64_t total) {
                                  last = total;
                                  if (total >= 42) cancel = true;
                                });
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), Fail{fail::Cancelled{}});
  EXPECT_EQ(last, 42u);
  // The partial file stays after a cancel, ready to be resumed from byte 42.
  EXPECT_EQ(read_file(part), bytes.substr(0, 42));

  // Already set: the plain download stops too, and says so.
  const auto plain = source({}).download(server->url("/dl/range/c.bin"), dir.path() / "p.part", 100, progress, cancel);
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().message, "cancelled");
  // The flag is still set from the part above, so this download ends before it counts a byte.
  EXPECT_EQ(progress.load(), 0u);
}

TEST_F(Network, PlainDownload) {
  const std::string bytes = random_bytes(300 * 1024, 15);
  server->put("p.bin", bytes);
  const auto part = dir.path() / "p.part";
  const auto https = source({});
  struct Case {
    const char* name;
    std::string path;
    std::uint64_t size;
    std::optional<std::string> error;  // none: success with the whole file
  };
  // The file has 307200 bytes. A release size of 307199 still lets it through, since one extra
  // byte is allowed, and 307198 does not. The chunked cases check the same limit when the answer
  // does not announce its length.
  for (const auto& c : {
           Case{"whole", "/dl/range/p.bin", bytes.size(), std::nullopt},
           // One byte more than the release says still arrives; the size check catches it later.
           Case{"one over", "/dl/range/p.bin", bytes.size() - 1, std::nullopt},
           Case{"chunked", "/dl/chunked/p.bin", bytes.size(), std::nullopt},
           Case{"too long", "/dl/range/p.bin", bytes.size() - 2, "Maximum file size exceeded"},
           Case{"too long chunked", "/dl/chunked/p.bin", 1000, "Maximum file size exceeded"},
           Case{"not found", "/dl/status404/p.bin", bytes.size(), "the download answered 404"},
           Case{"partial content", "/dl/status206/p.bin", bytes.size(), "the download answered 206"},
           Case{"redirect", "/dl/redirect/p.bin", bytes.size(), "the download answered 302"},
       }) {
    SCOPED_TRACE(c.name);
    // Old content shows that a plain download replaces the file and does not append to it.
    write_file(part, "stale bytes of an earlier attempt");
    progress = 0;
    const std::size_t before = requests().size();
    const auto got = https.download(server->url(c.path), part, c.size, progress, cancel);
    // A plain download never asks for a range, whatever lies in the file.
    ASSERT_EQ(requests().size(), before + 1);
    EXPECT_EQ(requests().back()["range"], nullptr);
    if (c.error) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, *c.error);
      // What a failed download leaves in the file is not checked here.
      continue;
    }
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(read_file(part), bytes);
    EXPECT_EQ(progress.load(), bytes.size());
  }
  // A connection cut short is a failure with the client's text; the bytes so far stay.
  const auto cut = https.download(server->url("/dl/cut70/p.bin"), part, bytes.size(), progress, cancel);
  ASSERT_FALSE(cut);
  EXPECT_FALSE(cut.error().message.empty());
  // The stale content is gone: the file holds the 70 new bytes and nothing after them.
  EXPECT_EQ(read_file(part), bytes.substr(0, 70));
}

TEST_F(Network, StagingOverTheNetwork) {
  const std::string bytes = random_bytes(100, 16);
  server->put("Alpha-1.3.0.tar.gz", bytes);
  // The checksum comes from an outside tool, so an error in the code's own hashing can't hide
  // itself.
  const std::string sha = run("sha256sum " + quoted(server->files() / "Alpha-1.3.0.tar.gz")).substr(0, 64);
  // The prefix ends before the part that picks the server's behaviour, so both addresses used
  // below are accepted.
  const std::string downloads = server->url("/dl/");
  for (const bool resume : {false, true}) {
    SCOPED_TRACE(resume);
    TempDir updates;
    const auto config = config_for(downloads, resume);
    const auto https = source({}, resume);
    manifest::Manifest release;
    release.version = "1.3.0";
    // This address and the one for the next attempt end in the same file name, so both use the
    // same .part file.
    release.url = downloads + "cut70/Alpha-1.3.0.tar.gz";
    release.size = 100;
    release.sha256 = sha;
    const auto folder = updates.path() / "1.3.0";
    const auto part = folder / "Alpha-1.3.0.tar.gz.part";

    // Cut at 70: a resumed download keeps its bytes and says where it stopped.
    const auto cut = fetch_and_stage(config, https, release, folder, progress, cancel);
    ASSERT_FALSE(cut);
    // The plain download fails with the client's own text, which is left untested.
    if (resume) {
      EXPECT_EQ(cut.error().message, "the download stopped at 70 of 100 bytes; it carries on from there next time");
    }
    EXPECT_EQ(read_file(part), bytes.substr(0, 70));

    // The next attempt carries on (resumed) or starts again (plain), and stages the file.
    release.url = downloads + "range/Alpha-1.3.0.tar.gz";
    const std::size_t before = requests().size();
    // The resumed attempt asks for the last 30 bytes and the plain one for all 100. Both have to
    // end in the same file with the right checksum.
    const auto staged = fetch_and_stage(config, https, release, folder, progress, cancel);
    ASSERT_TRUE(staged) << staged.error().message;
    EXPECT_EQ(*staged, folder / "Alpha-1.3.0.tar.gz");
    EXPECT_EQ(read_file(*staged), bytes);
    EXPECT_FALSE(fs::exists(part));
    ASSERT_EQ(requests().size(), before + 1);
    if (resume) {
      EXPECT_EQ(requests().back()["range"], "bytes=70-");
    } else {
      EXPECT_EQ(requests().back()["range"], nullptr);
    }

    // Found again: no request, the counter shows the whole size.
    progress = 0;
    const auto again = fetch_and_stage(config, https, release, folder, progress, cancel);
    ASSERT_TRUE(again) << again.error().message;
    // The staged file is checked on disk and accepted, so the log does not grow.
    EXPECT_EQ(requests().size(), before + 1);
    EXPECT_EQ(progress.load(), 100u);
  }
}

TEST_F(Network, LegacyTextOverHttps) {
  // Legacy text is fetched by full address, so no base is needed.
  const Https https = source({});
  server->put("feed.txt", "signed feed text");
  EXPECT_EQ(https.legacy(server->url("/dl/range/feed.txt")), "signed feed text");
  // Any failure gives nothing: a refusal, a body over 64 KiB, an unknown certificate.
  EXPECT_EQ(https.legacy(server->url("/dl/status503/feed.txt")), std::nullopt);
  server->put("long.txt", std::string(65537, 'a'));
  // One byte over 64 KiB gives nothing at all, not a shortened text; exactly 65536 bytes are still
  // read whole.
  EXPECT_FALSE(https.legacy(server->url("/dl/range/long.txt")).has_value());
  server->put("full.txt", std::string(65536, 'a'));
  const auto full = https.legacy(server->url("/dl/range/full.txt"));
  ASSERT_TRUE(full.has_value());
  // Compared inside EXPECT_TRUE so that a failure does not print both long texts.
  EXPECT_TRUE(*full == std::string(65536, 'a'));
}

}  // namespace
}  // namespace zorl::update::fetch
