/*
 * Checks what goes into a support file, from cleaning up text to the ZIP archive on disk. The
 * first tests feed the text helpers tables of cases. The fixture then sets a scratch user folder
 * and a fixed clock, so gathered names and the about text can be compared exactly. Gathered
 * entries sit in `collected` and added ones in `entries`; `write` stores `entries` first, then
 * about.txt, then `collected`. A small reader built here on zlib takes the archive apart, so the
 * writer is not judged by its own code.
 */
#include "zorl/product/support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.hpp"
#include "support/sample_product.hpp"
#include "zorl/product/time.hpp"

namespace zorl::product::support {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Scratch;
using test_support::ScopedEnv;
using test_support::write_file;

std::uint64_t fixed_clock() noexcept { return 1'772'672'523; }  // 2026-03-05T01:02:03Z

std::string numbered_lines(int from, int to, std::string_view end) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + std::string(end);
  return out;
}

// The tail is joined with single line feeds and has none at its end, which is why the expected
// texts cut the last byte off `numbered_lines`.
TEST(LogTail, KeepsTheLastTwoHundredPlainLines) {
  struct Case {
    const char* what;
    std::string log;
    std::string tail;
  };
  const std::string first_150 = numbered_lines(1, 150, "\n");
  const Case cases[] = {
      {"150 lines whole", first_150, first_150.substr(0, first_150.size() - 1)},
      {"250 lines lose the first 50", numbered_lines(1, 250, "\n"),
       numbered_lines(51, 250, "\n").substr(0, numbered_lines(51, 250, "\n").size() - 1)},
      {"CRLF becomes LF", numbered_lines(1, 3, "\r\n"), "line 1\nline 2\nline 3"},
      {"no final line feed", "a\nb", "a\nb"},
      {"an empty line inside is kept", "a\n\nb\n", "a\n\nb"},
      {"a carriage return at the end of the last line", "a\r\nb\r", "a\nb"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(log_tail(c.log), c.tail) << c.what;
}

// Separators at the end of the home folder are dropped before matching, so "/home/a//\\" counts as
// "/home/a". Matching is on plain bytes with no regard for path boundaries, as "aaaa a" with home
// "aa" shows. A home that is one byte long, or shrinks to nothing, leaves the text alone.
TEST(AsTilde, ReplacesTheHomeFolder) {
  struct Case {
    const char* text;
    const char* home;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\Users\\someone\\library.json and C:\\Users\\someone", "C:\\Users\\someone\\", "~\\library.json and ~"},
      {"/home/a/x /home/a/y", "/home/a/", "~/x ~/y"},
      {"/home/a/x", "/home/a//\\", "~/x"},
      {"/HOME/A/x", "/home/a", "/HOME/A/x"},  // case-sensitive
      {"aaaa a", "aa", "~~ a"},               // left to right, no overlaps
      {"aaa", "aa", "~a"},
      {"/ stays", "/", "/ stays"},            // one byte: unchanged
      {"// stays", "///", "// stays"},        // only separators: unchanged
      {"x stays", "x", "x stays"},
      {"", "/home/a", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(as_tilde(c.text, c.home), c.out) << c.text << " / " << c.home;
}

// A value is usable when it is valid UTF-8 and longer than one byte. An unusable HOME counts as
// unset and USERPROFILE is tried next; with neither usable there is no home folder.
TEST(HomeFolder, FirstUsableOfHomeAndUserProfile) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> home;
  };
  const Case cases[] = {
      {{{"HOME", "/home/a"}, {"USERPROFILE", "C:\\Users\\a"}}, "/home/a"},
      {{{"HOME", "/"}, {"USERPROFILE", "C:\\Users\\a"}}, "C:\\Users\\a"},  // one byte is not enough
      {{{"HOME", ""}, {"USERPROFILE", "C:\\Users\\a"}}, "C:\\Users\\a"},
      {{{"HOME", "/h\xff"}, {"USERPROFILE", "C:\\Users\\a"}}, "C:\\Users\\a"},  // not UTF-8
      {{{"USERPROFILE", "/u"}}, "/u"},
      {{{"HOME", "/"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Stands in for the real environment, so the cases don't depend on the machine. A name missing
    // from the map gives nullopt, which keeps unset apart from set but empty.
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(home_folder(lookup), c.home);
  }
}

TEST(SupportWords, Messages) {
  EXPECT_EQ(file_name("/a/b/tavelo-support-2026-03-05.zip"), "tavelo-support-2026-03-05.zip");
  EXPECT_EQ(file_name("/a/b/"), "b");
  EXPECT_EQ(file_name("/"), "");
  EXPECT_EQ(file_name(""), "");
  // The byte 0xFF can't occur in UTF-8, so it is shown as U+FFFD, whose three bytes are EF BF BD.
  EXPECT_EQ(file_name("/a/x\xff.zip"), "x\xEF\xBF\xBD.zip");
  EXPECT_EQ(saved_words("/home/a/Desktop/tavelo-support-2026-03-05.zip"),
            "Saved the support file, tavelo-support-2026-03-05.zip. Send it along with what happened.");
  EXPECT_EQ(failed_words(core::Error("the disk is full")), "Couldn't save the support file: the disk is full");
}

class SupportTest : public ::testing::Test {
 protected:
  // The clock is shared by the whole process. The earlier one is kept here and put back in
  // TearDown, or later tests would go on reading the fixed time.
  void SetUp() override { previous_ = time::set_clock(&fixed_clock); }
  void TearDown() override { time::set_clock(previous_); }

  // Must stay the first member: `env_` and `logs_` are initialised from its path, and members are
  // built in order of declaration. Destruction runs the other way, so the variable's guard goes
  // before the folder does.
  Scratch scratch_;
  ScopedEnv env_{"TAVELO_DATA_DIR", scratch_.path().string()};
  fs::path logs_ = scratch_ / "logs";

 private:
  time::Clock previous_ = nullptr;
};

std::vector<std::string> names_of(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

TEST_F(SupportTest, FileName) { EXPECT_EQ(test_support::sample_product().support_file_name(), "tavelo-support-2026-03-05.zip"); }

// Seven reports are written and the five newest by name are expected, days 7 down to 3. The log
// has 250 lines, so its first 50 are dropped. other.txt sits in the same folder but lacks the
// crash name and is left out.
TEST_F(SupportTest, GathersAboutLogTailAndNewestCrashes) {
  write_file(logs_ / "app.log", numbered_lines(1, 250, "\r\n"));
  for (int day = 1; day <= 7; ++day) {
    write_file(logs_ / ("crash-2026-01-0" + std::to_string(day) + "T00-00-00Z.txt"), "report " + std::to_string(day));
  }
  write_file(logs_ / "other.txt", "not a report");

  const SupportFile file = test_support::sample_product().support_file();
  EXPECT_EQ(file.name, "tavelo-support");
  EXPECT_TRUE(file.entries.empty());
  EXPECT_EQ(file.about, "Tavelo 0.11.0\n" + std::string(target_os) + " " + std::string(target_cpu) +
                            "\nWritten 2026-03-05T01:02:03Z\nUser folder: " + scratch_.path().string() + "\n");
  EXPECT_EQ(names_of(file.collected),
            (std::vector<std::string>{"logs/app.log", "logs/crash-2026-01-07T00-00-00Z.txt",
                                      "logs/crash-2026-01-06T00-00-00Z.txt", "logs/crash-2026-01-05T00-00-00Z.txt",
                                      "logs/crash-2026-01-04T00-00-00Z.txt", "logs/crash-2026-01-03T00-00-00Z.txt"}));
  const std::string tail = numbered_lines(51, 250, "\n");
  EXPECT_EQ(file.collected[0].bytes, tail.substr(0, tail.size() - 1));
  EXPECT_EQ(file.collected[1].bytes, "report 7");
}

// The five newest names are picked before they are read. The folder for day 8 sorts first and
// takes one of the five places but yields no entry, so days 7 to 4 remain and day 3 does not move
// up. The log is asked for but absent, which adds nothing and is no error.
TEST_F(SupportTest, AnUnreadableCrashEntryUsesUpAStep) {
  for (int day = 1; day <= 7; ++day) {
    write_file(logs_ / ("crash-2026-01-0" + std::to_string(day) + "T00-00-00Z.txt"), "r");
  }
  fs::create_directories(logs_ / "crash-2026-01-08-dir");
  const SupportFile file = test_support::sample_product().support_file_with({.about = false, .log = true, .crashes = true});
  EXPECT_EQ(names_of(file.collected),
            (std::vector<std::string>{"logs/crash-2026-01-07T00-00-00Z.txt", "logs/crash-2026-01-06T00-00-00Z.txt",
                                      "logs/crash-2026-01-05T00-00-00Z.txt", "logs/crash-2026-01-04T00-00-00Z.txt"}));
}

TEST_F(SupportTest, HideHomeReplacesTheHomeFolderInTextOnly) {
  const std::string home = scratch_.path().string();
  // The slash at the end checks that it is dropped before matching. Were it kept, "home/a.tavel"
  // would become "~a.tavel" and lose its separator.
  const ScopedEnv env_home("HOME", home + "/");
  write_file(logs_ / "app.log", "opened " + home + "/a.tavel\n");
  write_file(logs_ / "crash-1.txt", "at " + home + "/src\n");
  // One byte that is not UTF-8 makes the whole report count as binary, so even the home folder
  // inside it stays as written.
  const std::string binary = "at " + home + "\xff\n";
  write_file(logs_ / "crash-2.txt", binary);

  const SupportFile file = test_support::sample_product().support_file_with({.about = true, .log = true, .crashes = true, .hide_home = true});
  // Stops the test here if there is no about text, since the next line dereferences it.
  ASSERT_TRUE(file.about);
  EXPECT_TRUE(file.about->ends_with("\nUser folder: ~\n")) << *file.about;
  // The log comes first, then the reports with the highest name first, so crash-2 stands before
  // crash-1.
  ASSERT_EQ(file.collected.size(), 3u);
  EXPECT_EQ(file.collected[0], (Entry{"logs/app.log", "opened ~/a.tavel"}));
  EXPECT_EQ(file.collected[1], (Entry{"logs/crash-2.txt", binary}));  // not UTF-8: byte for byte
  EXPECT_EQ(file.collected[2], (Entry{"logs/crash-1.txt", "at ~/src\n"}));

  // Off by default: the paths go in as they are.
  EXPECT_EQ(test_support::sample_product().support_file().collected[0].bytes, "opened " + home + "/a.tavel");
}

TEST_F(SupportTest, NothingAskedNothingGathered) {
  write_file(logs_ / "app.log", "x\n");
  write_file(logs_ / "crash-1.txt", "r");
  SupportFile file = test_support::sample_product().support_file_with({.about = false, .log = false, .crashes = false});
  EXPECT_EQ(file.about, std::nullopt);
  EXPECT_TRUE(file.collected.empty());
  // Adding a line does not bring an about text into being: one that was not asked for stays
  // absent.
  file.about_line("Open designs: 2");
  EXPECT_EQ(file.about, std::nullopt);
}

// 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte. Unlike a crash report,
// which is kept byte for byte, such a log is dropped whole.
TEST_F(SupportTest, ALogThatIsNotUtf8AddsNothing) {
  write_file(logs_ / "app.log", "bad \xc3\x28 bytes\n");
  EXPECT_TRUE(test_support::sample_product().support_file_with({.about = false}).collected.empty());
}

TEST_F(SupportTest, AboutLinesEndWithOneLineFeed) {
  SupportFile file = test_support::sample_product().support_file_with({.about = true, .log = false, .crashes = false});
  // A copy, because `about_line` changes the text in place.
  const std::string before = *file.about;
  // A line feed is added only where the text lacks one: "Done\n" is not given a second, while the
  // empty text becomes a blank line.
  file.about_line("Open designs: 2").about_line("Done\n").about_line("");
  EXPECT_EQ(*file.about, before + "Open designs: 2\nDone\n\n");
}

// ---- an independent reader of the written archive ----

struct ZipEntry {
  std::string name;
  // The numeric fields hold what the central directory says, unconverted; time and date are in the
  // packed MS-DOS form. Only `content` is worked out, by unpacking the data.
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::string content;
};

// Reads a little-endian number of at most four bytes, starting from the highest: 50 4B 01 02
// becomes 0x02014b50. `at` throws past the end, so a truncated archive fails the test instead of
// reading stray memory.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
  return v;
}

// Unpacks in one call into a buffer of exactly the size the archive states. Both the end of the
// stream and the full byte count are required, so a wrong stated size is caught too. Failure
// returns a marker text that matches no expected content.
std::string inflate_raw(std::string_view packed, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits mean a bare Deflate stream, as ZIP stores it, with no zlib header or
  // checksum around it.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "<inflateInit2 failed>";
  // zlib declares its input pointer without const but does not write through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return rc == Z_STREAM_END && z.total_out == size ? out : "<inflate failed>";
}

// Walks the central directory, and for each entry its local header and data.
std::vector<ZipEntry> read_zip(const std::string& b) {
  // The end record closes the archive, so the search runs from the back. The entry count stands 10
  // bytes into it and the offset of the central directory 16 bytes in.
  std::size_t end = b.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return {};
  const std::size_t count = le(b, end + 10, 2);
  std::size_t at = le(b, end + 16, 4);
  std::vector<ZipEntry> out;
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(le(b, at, 4), 0x02014b50u);
    ZipEntry e;
    e.method = static_cast<std::uint16_t>(le(b, at + 10, 2));
    e.time = static_cast<std::uint16_t>(le(b, at + 12, 2));
    e.date = static_cast<std::uint16_t>(le(b, at + 14, 2));
    e.crc = le(b, at + 16, 4);
    const std::size_t packed = le(b, at + 20, 4);
    const std::size_t size = le(b, at + 24, 4);
    const std::size_t name_len = le(b, at + 28, 2);
    const std::size_t extra_len = le(b, at + 30, 2);
    const std::size_t comment_len = le(b, at + 32, 2);
    const std::size_t local = le(b, at + 42, 4);
    e.name = b.substr(at + 46, name_len);
    // The local header repeats method, time and date. Both copies must agree, since other readers
    // may rely on either one.
    EXPECT_EQ(le(b, local, 4), 0x04034b50u);
    EXPECT_EQ(le(b, local + 8, 2), e.method);
    EXPECT_EQ(le(b, local + 10, 2), e.time);
    EXPECT_EQ(le(b, local + 12, 2), e.date);
    // The local header is 30 fixed bytes, then its own name and extra field, whose lengths are
    // read here because the extra field may differ from the one in the central directory. For
    // "tavelo-support/raw.bin", 22 bytes, with no extra field the data starts at local + 52.
    const std::size_t data = local + 30 + le(b, local + 26, 2) + le(b, local + 28, 2);
    const std::string_view raw = std::string_view(b).substr(data, packed);
    // Method 8 is Deflate; any other is taken as stored bytes.
    e.content = e.method == 8 ? inflate_raw(raw, size) : std::string(raw);
    out.push_back(e);
    // Central directory records vary in length: 46 fixed bytes, then name, extra field and
    // comment. Leaving one out would misplace every later entry.
    at += 46 + name_len + extra_len + comment_len;
  }
  return out;
}

// The ZIP checksum covers the unpacked bytes, so this takes the plain content.
std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST_F(SupportTest, WrittenArchiveReadsBackEntryForEntry) {
  write_file(logs_ / "app.log", "one\ntwo\n");
  write_file(logs_ / "crash-2026-01-01T00-00-00Z.txt", "older");
  write_file(logs_ / "crash-2026-01-02T00-00-00Z.txt", "newer");
  // A long run of one byte packs far smaller than it is, so a mix-up of packed and unpacked sizes
  // would show.
  write_file(scratch_ / "library.json", std::string(5000, '{'));

  SupportFile file = test_support::sample_product().support_file();
  file.file("settings/library.json", scratch_ / "library.json")
      .file("settings/missing.json", scratch_ / "missing.json")  // skipped silently
      .bytes("raw.bin", std::string("\0\1\2", 3))
      .text("notes.txt", "")
      .about_line("Open designs: 1");
  // Nothing here makes the "out" folder, so `write` has to.
  const fs::path archive = scratch_ / "out" / "tavelo-support-2026-03-05.zip";
  const auto written = file.write(archive);
  ASSERT_TRUE(written) << written.error().message;
  // The returned names follow the order in the archive but lack the leading "tavelo-support/" that
  // each stored name carries. The missing file appears in neither.
  const std::vector<std::string> names{"settings/library.json", "raw.bin", "notes.txt", "about.txt", "logs/app.log",
                                       "logs/crash-2026-01-02T00-00-00Z.txt", "logs/crash-2026-01-01T00-00-00Z.txt"};
  EXPECT_EQ(*written, names);

  const std::map<std::string, std::string> contents{
      {"settings/library.json", std::string(5000, '{')},
      {"raw.bin", std::string("\0\1\2", 3)},
      {"notes.txt", ""},
      {"about.txt", *file.about},
      {"logs/app.log", "one\ntwo"},
      {"logs/crash-2026-01-02T00-00-00Z.txt", "newer"},
      {"logs/crash-2026-01-01T00-00-00Z.txt", "older"},
  };
  EXPECT_TRUE(file.about->ends_with("\nOpen designs: 1\n"));
  const auto entries = read_zip(read_file(archive));
  // Has to stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(entries.size(), names.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(e.name, "tavelo-support/" + names[i]);
    EXPECT_EQ(e.method, 8) << e.name;       // Deflate
    EXPECT_EQ(e.time, 0x0000) << e.name;    // 00:00:00
    EXPECT_EQ(e.date, 0x0021) << e.name;    // 1980-01-01
    EXPECT_EQ(e.content, contents.at(names[i])) << e.name;
    EXPECT_EQ(e.crc, crc_of(contents.at(names[i]))) << e.name;
  }
}

// A pipe without a writer would block the archive forever, and a huge file would take
// the memory the archive is built in: both are skipped like a missing one.
TEST_F(SupportTest, FilesThatCannotBeReadWholeAreSkipped) {
  fs::create_directories(scratch_ / "folder");
  // The pipe gets no writer, so opening it for a plain blocking read would hang the test.
  ASSERT_EQ(::mkfifo((scratch_ / "pipe").c_str(), 0600), 0);
  write_file(scratch_ / "huge", "x");
  // One byte over 64 MiB, 67,108,865 in all, made by setting the length instead of writing that
  // much data.
  fs::resize_file(scratch_ / "huge", (std::uintmax_t{64} << 20) + 1);
  write_file(scratch_ / "kept", "k");
  // Starts from an empty support file with nothing gathered, so whatever ends up in `entries` came
  // from the calls below.
  SupportFile file;
  file.file("folder", scratch_ / "folder").file("pipe", scratch_ / "pipe").file("huge", scratch_ / "huge");
  file.file("kept", scratch_ / "kept");
  EXPECT_EQ(file.entries, (std::vector<Entry>{{"kept", "k"}}));
}

TEST_F(SupportTest, WriteReportsAFolderThatCannotBeMade) {
  // A regular file stands where the archive's folder should be, so making that folder fails
  // whatever rights the test runs with.
  write_file(scratch_ / "blocker", "x");
  SupportFile file;
  file.name = "tavelo-support";
  const auto written = file.write(scratch_ / "blocker" / "a.zip");
  ASSERT_FALSE(written);
  EXPECT_TRUE(failed_words(written.error()).starts_with("Couldn't save the support file: couldn't create the folder "))
      << written.error().message;
}

}  // namespace
}  // namespace zorl::product::support
