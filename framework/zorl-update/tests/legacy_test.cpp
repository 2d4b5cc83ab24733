/*
 * Checks reading, caching and fetching of signed feeds in the first format, and the choice of a
 * release file from them. The JSON builders make feed texts, a signer wraps them as entries, and
 * the tests hand these to the code under test directly, through a cache file in a temporary
 * folder, or through a fake fetch that records its calls. Time is passed in as a number except
 * where the clocked check itself is tested, so no test has to wait. Tests that verify feeds or
 * judge download addresses call install(alpha) first, since the expected addresses rest on that
 * record.
 */
#include "zorl/update/legacy.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sodium.h>

#include "records.hpp"
#include "signing.hpp"

namespace zorl::update::legacy {
namespace {

using test_records::alpha;

using test_signing::Signer;

// Built on the first call and shared after that, so an entry signed in one place verifies against
// a key taken in another.
const Signer& publisher() {
  static const Signer signer;
  return signer;
}
// A second signer that can issue a key under the same id as the publisher's. This lets a test tell
// a wrong key from an unknown id.
const Signer& stranger() {
  static const Signer signer;
  return signer;
}

// 64 lowercase hex digits, the form file_for accepts. The tests for bad digests change just the
// length, the case or one character of such a text.
const std::string digest(64, 'c');

// The version goes into both the version field and the file's address, so the file lies in the
// folder of its own release. The extra text lands inside the app object after "files" and must
// bring its own leading comma, as in ,"beta":true.
std::string app_json(std::string_view version = "1.4.0", std::string_view extra = "") {
  return R"({"version":")" + std::string(version) + R"(","url":"https://example.org/get","notes":"Faster fills",)" +
         R"("date":"2025-1-5","released":null,"min_auto":"1.2.0","files":{"linux-x64":{"url":"https://dl.example.org/)" +
         std::string(version) + R"(/tavelo-linux.tar.gz","sha256":")" + digest + R"(","size":1234}})" +
         std::string(extra) + "}";
}

// v is pasted in without quotes, so a caller can pass 1.0 or a quoted "1" to change the JSON type.
// An empty app means the default app_json(), so a feed with no app at all has to be written out by
// hand. The extra text follows "packs" at the top level and starts with a comma.
std::string feed_json(std::string_view v = "1", std::string_view kind = "feed", std::string_view app = "",
                      std::string_view extra = "") {
  return R"({"kid":"lk","v":)" + std::string(v) + R"(,"kind":")" + std::string(kind) + R"(","iat":1736035200,"app":)" +
         (app.empty() ? app_json() : std::string(app)) + R"(,"packs":{"hoops":"2.0","fonts":"1.1"})" +
         std::string(extra) + "}";
}

// A folder of its own under the temporary folder, removed at the end of the test.
class Folder {
 public:
  // The random number in the name keeps folders of different tests, or of test runs side by side,
  // apart.
  Folder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("zorl-update-legacy-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  // Each object removes its folder when destroyed. A copy would delete the files while the other
  // object still used them.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  // The overload with an error code reports a failed removal through ec, which is ignored, so a
  // leftover file can't throw out of the destructor.
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the path is returned. Binary mode keeps line ends and odd bytes as given.
  std::filesystem::path write(std::string_view name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
  }
  // Gives nullopt when the file can't be opened, which keeps a missing file apart from an empty
  // one. The name may hold folders, as in data/deeper/updates.json.
  std::optional<std::string> read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};

TEST(LegacyFeed, VerifiedFeedCarriesEveryField) {
  install(alpha);
  const std::vector<Key> keys{publisher().key("lk")};
  // The id passed to key() has to equal the "kid" inside the text, here "lk", because the key is
  // looked up by that id.
  const auto feed = verify_feed(publisher().entry(feed_json()), keys);
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->v, 1u);
  EXPECT_EQ(feed->kind, "feed");
  EXPECT_EQ(feed->iat, 1736035200);
  // The feed lists hoops before fonts, but a std::map compares in key order, so the order in the
  // text has no effect.
  EXPECT_EQ(feed->packs, (std::map<std::string, std::string>{{"fonts", "1.1"}, {"hoops", "2.0"}}));
  const AppRelease& app = feed->app;
  EXPECT_EQ(app.version, "1.4.0");
  EXPECT_EQ(app.url, "https://example.org/get");
  EXPECT_EQ(app.notes, "Faster fills");
  EXPECT_EQ(app.date, "2025-1-5");
  // The text says "released":null, which reads as no value rather than as 0.
  EXPECT_EQ(app.released, std::nullopt);
  EXPECT_EQ(app.min_auto, "1.2.0");
  ASSERT_EQ(app.files.size(), 1u);
  EXPECT_EQ(app.files.at("linux-x64"), (UpdateFile{"https://dl.example.org/1.4.0/tavelo-linux.tar.gz", digest, 1234}));
}

// Each case bends one thing in a feed that would otherwise pass, so a failure points at one rule.
// The name is printed because the signed texts are hard to tell apart.
TEST(LegacyFeed, RefusesWhatIsNotASignedFeedOfTheFirstFormat) {
  install(alpha);
  const std::vector<Key> keys{publisher().key("lk")};
  // Holds just the two required app keys. Cases that build on it show that notes, date, released,
  // min_auto and files may be absent.
  const std::string minimal_app = R"({"version":"1.4.0","url":"https://example.org/get"})";
  struct Case {
    std::string name;
    std::string text;
    bool accepted;
  };
  // Some cases turn on small details. 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits.
  // The unknown id case drops the first 11 characters, {"kid":"lk", and puts another id in their
  // place before signing. The default app already has "released":null, so adding "released":5
  // makes a duplicate key, which is refused, while keys the format doesn't know are accepted. Null
  // is fine for min_auto and released but not for notes.
  const std::vector<Case> cases{
      {"whole feed", publisher().entry(feed_json()), true},
      {"only the required keys",
       publisher().entry(R"({"kid":"lk","v":1,"kind":"feed","iat":-5,"app":)" + minimal_app + "}"), true},
      {"unknown keys", publisher().entry(feed_json("1", "feed", app_json("1.4.0", R"(,"beta":true)"), R"(,"x":[1])")),
       true},
      {"released given twice", publisher().entry(feed_json("1", "feed", app_json("1.4.0", R"(,"released":5)"))), false},
      {"min_auto null",
       publisher().entry(feed_json("1", "feed", R"({"version":"1","url":"u","min_auto":null,"released":7})")), true},
      {"around white space", "  \n" + publisher().entry(feed_json()) + "\r\n", true},
      {"v 2", publisher().entry(feed_json("2")), false},
      {"v 0", publisher().entry(feed_json("0")), false},
      {"v as text", publisher().entry(feed_json("\"1\"")), false},
      {"v 1.0", publisher().entry(feed_json("1.0")), false},
      {"v past 32 bits", publisher().entry(feed_json("4294967297")), false},
      {"kind release", publisher().entry(feed_json("1", "release")), false},
      {"kind Feed", publisher().entry(feed_json("1", "Feed")), false},
      {"another key", stranger().entry(feed_json()), false},
      {"unknown key id", publisher().entry(R"({"kid":"zz")" + feed_json().substr(11)), false},
      {"key given twice", publisher().entry(feed_json("1", "feed", "", R"(,"iat":1)")), false},
      {"key given twice in a file",
       publisher().entry(feed_json("1", "feed",
                                  R"({"version":"1","url":"u","files":{"linux-x64":{"url":"a","url":"b",)"
                                  R"("sha256":"x","size":1}}})")),
       false},
      {"no app", publisher().entry(R"({"kid":"lk","v":1,"kind":"feed","iat":1})"), false},
      {"app null", publisher().entry(R"({"kid":"lk","v":1,"kind":"feed","iat":1,"app":null})"), false},
      {"no iat", publisher().entry(R"({"kid":"lk","v":1,"kind":"feed","app":)" + minimal_app + "}"), false},
      {"iat 1.5", publisher().entry(R"({"kid":"lk","v":1,"kind":"feed","iat":1.5,"app":)" + minimal_app + "}"), false},
      {"no version", publisher().entry(feed_json("1", "feed", R"({"url":"u"})")), false},
      {"no url", publisher().entry(feed_json("1", "feed", R"({"version":"1"})")), false},
      {"notes null", publisher().entry(feed_json("1", "feed", R"({"version":"1","url":"u","notes":null})")), false},
      {"released as text", publisher().entry(feed_json("1", "feed", R"({"version":"1","url":"u","released":"5"})")),
       false},
      {"file without size",
       publisher().entry(feed_json("1", "feed",
                                  R"({"version":"1","url":"u","files":{"linux-x64":{"url":"a",)"
                                  R"("sha256":"x"}}})")),
       false},
      {"negative size",
       publisher().entry(feed_json("1", "feed",
                                  R"({"version":"1","url":"u","files":{"linux-x64":{"url":"a",)"
                                  R"("sha256":"x","size":-1}}})")),
       false},
      {"pack version as a number",
       publisher().entry(R"({"kid":"lk","v":1,"kind":"feed","iat":1,"app":)" + minimal_app + R"(,"packs":{"a":2}})"),
       false},
      {"not an envelope", feed_json(), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verify_feed(c.text, keys).has_value(), c.accepted) << c.name;
  }
  // A second key under the same id is never tried.
  const std::vector<Key> shadowed{stranger().key("lk"), publisher().key("lk")};
  EXPECT_FALSE(verify_feed(publisher().entry(feed_json()), shadowed));
  // With the stranger's key under another id, the lookup passes over it and finds the publisher's.
  EXPECT_TRUE(verify_feed(publisher().entry(feed_json()), std::vector<Key>{stranger().key("other"), publisher().key("lk")}));
}

// Parsing is all or nothing: a wrong type, a duplicate key, trailing text or invalid UTF-8 gives
// an empty Cache, not the fields that could still be read. Only "checked" is required.
TEST(LegacyCache, ReadsOnlyWhatItWrites) {
  struct Case {
    std::string_view text;
    Cache want;
  };
  // The two large numbers sit on either side of the int64 limit: 9223372036854775807 is kept and
  // one more empties the whole result. A token of 7 also discards the good "checked":5 beside it,
  // while a null or absent token is simply no token.
  for (const Case& c : {
           Case{R"({"checked":5,"token":"abc"})", {5, "abc"}},
           Case{R"({"token":"abc","checked":5})", {5, "abc"}},
           Case{R"({"checked":5,"token":null})", {5, std::nullopt}},
           Case{R"({"checked":5})", {5, std::nullopt}},
           Case{R"({"checked":-7,"other":[]})", {-7, std::nullopt}},
           Case{R"({"checked":9223372036854775807})", {std::numeric_limits<std::int64_t>::max(), std::nullopt}},
           Case{R"({"checked":9223372036854775808})", {}},
           Case{R"({"token":"abc"})", {}},
           Case{R"({"checked":"5","token":"abc"})", {}},
           Case{R"({"checked":1.5,"token":"abc"})", {}},
           Case{R"({"checked":5,"token":7})", {}},
           Case{R"({"checked":5,"checked":6})", {}},
           Case{R"({"checked":5,"token":"a"} x)", {}},
           Case{"[5]", {}},
           Case{"", {}},
           Case{"{\"checked\":5,\"token\":\"\xff\"}", {}},
       }) {
    EXPECT_EQ(Cache::parse(c.text), c.want) << c.text;
  }
  // A missing token is written as null, not left out, and "checked" comes first.
  EXPECT_EQ((Cache{1736035200, std::nullopt}.text()), R"({"checked":1736035200,"token":null})");
  // A quote, a backslash and a line break all need escaping in JSON. The text must also parse back
  // to the same value.
  const Cache odd{-3, "a\"b\\c\nd"};
  EXPECT_EQ(odd.text(), R"({"checked":-3,"token":"a\"b\\c\nd"})");
  EXPECT_EQ(Cache::parse(odd.text()), odd);

  const Folder folder;
  // With no file there, reading gives the empty Cache and no error.
  EXPECT_EQ(Cache::read(folder.path()), Cache{});
  // A folder that bears the cache file's name can't be read as text, and it too has to give the
  // empty Cache.
  std::filesystem::create_directories(folder.path() / "odd" / "updates.json");
  EXPECT_EQ(Cache::read(folder.path() / "odd"), Cache{});
  const std::filesystem::path nested = folder.path() / "a" / "b";
  // Neither "a" nor "b" exists yet, so write() has to create the missing folders itself.
  odd.write(nested);
  EXPECT_EQ(Cache::read(nested), odd);
  // A folder that can't be made is no error.
  folder.write("plain", "x");
  // "plain" is a regular file, so no folder can be made below it. The write must give up without
  // throwing.
  Cache{1, "t"}.write(folder.path() / "plain" / "sub");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "plain" / "sub"));
}

// A fetch that answers from a list of texts and counts its calls.
struct FakeGet {
  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> asked;
  Get get() {
    // The lambda holds a pointer to this object, so the FakeGet must outlive the Get it hands out.
    return [this](std::string_view address) -> std::optional<std::string> {
      asked.emplace_back(address);
      if (answers.empty()) return std::nullopt;
      auto answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
  }
};

constexpr std::int64_t day = 86400;
// A Unix time in June 2025. Most tests use it as a fixed "now", but the clocked test also needs
// the real clock to be later than this.
constexpr std::int64_t t0 = 1'750'000'000;

// The cached feed has version 1.3.0 and the fetched one 1.4.0, so the version alone shows which
// text was used.
TEST(LegacyCheck, FetchesWhenForcedTheClockWentBackOrADayPassed) {
  install(alpha);
  const std::vector<Key> keys{publisher().key("lk")};
  const std::string cached = publisher().entry(feed_json("1", "feed", app_json("1.3.0")));
  const std::string fresh = publisher().entry(feed_json());
  struct Case {
    std::int64_t now;
    bool force;
    bool fetches;
  };
  // The waiting time ends at exactly one day: 86399 seconds after the last check the cache still
  // serves, at 86400 a fetch is made. One second before the last check is enough to count as the
  // clock having gone back.
  for (const Case& c : {
           Case{t0, false, false},
           Case{t0 + 1, false, false},
           Case{t0 + day - 1, false, false},
           Case{t0 + day, false, true},
           Case{t0 + 40 * day, false, true},
           Case{t0 - 1, false, true},  // the clock went back
           Case{t0, true, true},
           Case{t0 + 10, true, true},
       }) {
    const Folder folder;
    Cache{t0, cached}.write(folder.path());
    FakeGet fake{{fresh}, {}};
    const auto feed = check_at(folder.path(), "https://feed.example/v1", keys, c.force, fake.get(), c.now);
    ASSERT_TRUE(feed) << c.now - t0;
    EXPECT_EQ(fake.asked.size(), c.fetches ? 1u : 0u) << c.now - t0 << " " << c.force;
    EXPECT_EQ(feed->app.version, c.fetches ? "1.4.0" : "1.3.0") << c.now - t0;
    const Cache after = Cache::read(folder.path());
    // A fetch stores its own time and text. Without one the file stays as it was. If "checked"
    // moved forward on every call, frequent calls would put off the next fetch for ever.
    EXPECT_EQ(after, (c.fetches ? Cache{c.now, fresh} : Cache{t0, cached})) << c.now - t0;
    if (c.fetches) {
      EXPECT_EQ(fake.asked.front(), "https://feed.example/v1");
    }
  }
}

// A failed fetch must not cost the user the last good feed, nor lead to a new request on each
// call. So the time moves on while the token stays.
TEST(LegacyCheck, AFailedFetchKeepsTheTokenAndWaitsADay) {
  install(alpha);
  const std::vector<Key> keys{publisher().key("lk")};
  const std::string good = publisher().entry(feed_json());
  // Its version is 9.0.0, so accepting it by mistake would show up in the version compared below.
  const std::string forged = stranger().entry(feed_json("1", "feed", app_json("9.0.0")));
  const std::string refused = publisher().entry(feed_json("2"));
  // Four ways to fail: no answer, a text signed with another key, a properly signed feed with v 2,
  // and a text that is no envelope.
  for (const std::optional<std::string>& answer :
       std::vector<std::optional<std::string>>{std::nullopt, forged, refused, std::string("not a feed")}) {
    const Folder folder;
    Cache{t0, good}.write(folder.path());
    FakeGet fake{{answer}, {}};
    const auto feed = check_at(folder.path(), "https://feed.example", keys, false, fake.get(), t0 + 2 * day);
    ASSERT_TRUE(feed) << answer.value_or("(nothing)");
    EXPECT_EQ(feed->app.version, "1.4.0");
    EXPECT_EQ(Cache::read(folder.path()), (Cache{t0 + 2 * day, good}));
    // The next check within the day asks nobody.
    FakeGet later{{}, {}};
    // The failed check was stored at t0 + 2 days, so t0 + 3 days - 1 is 86399 seconds later and
    // still inside the wait.
    EXPECT_TRUE(check_at(folder.path(), "https://feed.example", keys, false, later.get(), t0 + 3 * day - 1));
    EXPECT_TRUE(later.asked.empty());
  }
}

// With nothing cached and nothing fetched there is no feed, but the attempt is still recorded, so
// the next call waits as well.
TEST(LegacyCheck, WithoutAnyGoodTextThereIsNoFeed) {
  install(alpha);
  const std::vector<Key> keys{publisher().key("lk")};
  const Folder folder;
  const std::filesystem::path data = folder.path() / "data" / "deeper";
  FakeGet fake{{std::nullopt}, {}};
  EXPECT_FALSE(check_at(data, "https://feed.example", keys, false, fake.get(), t0));
  EXPECT_EQ(fake.asked.size(), 1u);
  // The folder didn't exist before the call, so this also shows that the check creates it.
  EXPECT_EQ(Cache::read(data), (Cache{t0, std::nullopt}));
  EXPECT_EQ(folder.read("data/deeper/updates.json"), R"({"checked":)" + std::to_string(t0) + R"(,"token":null})");

  // A damaged cache counts as never checked.
  for (const std::string_view damaged : {"{", R"({"token":"x"})", "\x01\x02"}) {
    const Folder other;
    other.write("updates.json", damaged);
    FakeGet again{{publisher().entry(feed_json())}, {}};
    EXPECT_TRUE(check_at(other.path(), "https://feed.example", keys, false, again.get(), t0));
    EXPECT_EQ(again.asked.size(), 1u) << damaged;
  }
}

// A token in the cache file is no proof of an earlier verification: the file can change, and so
// can the keys. All calls come 5 seconds after t0, so none fetches and the result rests on the
// cached text alone.
TEST(LegacyCheck, TheKeptTextIsVerifiedAgainWithTheKeysOfTheCall) {
  install(alpha);
  const Folder folder;
  const std::string good = publisher().entry(feed_json());
  Cache{t0, good}.write(folder.path());
  FakeGet fake{{}, {}};
  EXPECT_TRUE(check_at(folder.path(), "a", std::vector<Key>{publisher().key("lk")}, false, fake.get(), t0 + 5));
  // This key has the id the feed names but belongs to the other signer, so the lookup succeeds and
  // the signature check fails.
  EXPECT_FALSE(check_at(folder.path(), "a", std::vector<Key>{stranger().key("lk")}, false, fake.get(), t0 + 5));
  EXPECT_FALSE(check_at(folder.path(), "a", std::vector<Key>{}, false, fake.get(), t0 + 5));
  EXPECT_TRUE(fake.asked.empty());
  // A cached token that never verified (written by hand) gives no feed either.
  Cache{t0, "garbage.text"}.write(folder.path());
  EXPECT_FALSE(check_at(folder.path(), "a", std::vector<Key>{publisher().key("lk")}, false, fake.get(), t0 + 5));
}

// check_with takes no time, so the test can't compare exact values. It uses the two ends of int64
// as cached times, which give a clear outcome whatever the clock says.
TEST(LegacyCheck, TheClockedCheckUsesTheTimeNow) {
  install(alpha);
  const std::vector<Key> keys{publisher().key("lk")};
  const Folder folder;
  // A "checked" in the far future means the clock went back: the check fetches.
  Cache{std::numeric_limits<std::int64_t>::max(), std::nullopt}.write(folder.path());
  FakeGet fake{{publisher().entry(feed_json())}, {}};
  EXPECT_TRUE(check_with(folder.path(), "https://feed.example", keys, false, fake.get()));
  const Cache after = Cache::read(folder.path());
  // The stored time must be the clock's own, so it lies between t0 and the extreme value it
  // replaced.
  EXPECT_GT(after.checked, t0);
  EXPECT_LT(after.checked, std::numeric_limits<std::int64_t>::max());
  // Far in the past, it is more than a day ago.
  Cache{std::numeric_limits<std::int64_t>::min(), std::nullopt}.write(folder.path());
  FakeGet again{{publisher().entry(feed_json())}, {}};
  // The current time minus the smallest int64 doesn't fit in 64 bits. The age must still come out
  // as more than a day, so this guards against a plain subtraction.
  EXPECT_TRUE(check_with(folder.path(), "https://feed.example", keys, false, again.get()));
  EXPECT_EQ(again.asked.size(), 1u);
}

// A date alone gives midnight UTC of that day. Month and day must lie within 1 to 12 and 1 to 31,
// but the day isn't checked against the length of its month.
TEST(LegacyRelease, ReleaseTimeMatchesTheCalendar) {
  // Expected values from Python's datetime: datetime(y, m, 1) + timedelta(days=d - 1),
  // less datetime(1970, 1, 1), in seconds; a day past the month's end runs on.
  struct Case {
    std::string_view date;
    std::optional<std::int64_t> want;
  };
  // 2025-02-30 is 1 February plus 29 days, so 2 March, or 1740873600. 1900 was no leap year, so
  // its 29 February equals 1 March. Each part may have a leading plus but no minus, and spaces are
  // refused. The 20-digit year doesn't fit in 64 bits at all, while 999999999999 does but
  // overflows once turned into seconds.
  for (const Case& c : {
           Case{"2025-1-5", 1736035200},
           Case{"1970-01-01", 0},
           Case{"1969-12-31", -86400},
           Case{"2000-02-29", 951782400},
           Case{"2025-02-30", 1740873600},
           Case{"2024-02-31", 1709337600},
           Case{"2025-04-31", 1746057600},
           Case{"1900-03-01", -2203891200},
           Case{"1900-02-29", -2203891200},
           Case{"1600-02-29", -11670998400},
           Case{"0001-01-01", -62135596800},
           Case{"9999-12-31", 253402214400},
           Case{"+2025-+1-+5", 1736035200},
           Case{"2038-01-19", 2147472000},
           Case{"1583-10-15", -12187756800},
           Case{"2100-02-29", 4107542400},
           Case{"0400-03-01", -49539254400},
           Case{"0004-02-29", -62035891200},
           Case{"2025-13-01", std::nullopt},
           Case{"2025-00-10", std::nullopt},
           Case{"2025-01-00", std::nullopt},
           Case{"2025-01-32", std::nullopt},
           Case{"2025-01", std::nullopt},
           Case{"2025-01-02-03", std::nullopt},
           Case{"", std::nullopt},
           Case{"2025--01", std::nullopt},
           Case{"-2025-01-01", std::nullopt},
           Case{"2025-+-1", std::nullopt},
           Case{" 2025-1-5", std::nullopt},
           Case{"2025-1-5 ", std::nullopt},
           Case{"2025-1x-5", std::nullopt},
           Case{"99999999999999999999-1-1", std::nullopt},
           Case{"999999999999-1-1", std::nullopt},  // past what 64 bits of seconds hold
       }) {
    AppRelease release;
    release.date = std::string(c.date);
    EXPECT_EQ(release.released_at(), c.want) << c.date;
  }
  AppRelease stamped;
  stamped.date = "2025-1-5";
  // An explicit released value wins over the date. -1 is a real time here, one second before 1970,
  // and not a mark for "missing".
  stamped.released = -1;
  EXPECT_EQ(stamped.released_at(), -1);
  // The date isn't needed once released is set, so an unreadable one does no harm.
  stamped.date = "garbage";
  stamped.released = 42;
  EXPECT_EQ(stamped.released_at(), 42);
}

// Gives a file that passes each check when the release has the same version. The tests below spoil
// one property at a time.
UpdateFile good_file(std::string_view version, std::string_view name) {
  return {"https://dl.example.org/" + std::string(version) + "/" + std::string(name), digest, 100};
}

// file_for takes the entry for the platform if it is usable. On the Mac alone it then tries
// macos-universal, also when the platform's own entry exists but is unusable. When nothing fits it
// returns a null pointer.
TEST(LegacyRelease, FileForThePlatformOrTheMacUniversalOne) {
  install(alpha);
  UpdateFile upper = good_file("1.4.0", "upper.zip");
  upper.sha256 = std::string(64, 'C');
  UpdateFile empty = good_file("1.4.0", "empty.zip");
  empty.size = 0;
  UpdateFile short_digest = good_file("1.4.0", "short.zip");
  short_digest.sha256 = std::string(63, 'a');
  UpdateFile non_hex = good_file("1.4.0", "g.zip");
  // The length stays at 64, so the letter g is the only reason to refuse it.
  non_hex.sha256 = std::string(63, 'a') + "g";
  // A sound file in itself, but its address lies in the 1.3.0 folder while the release below is
  // 1.4.0.
  const UpdateFile elsewhere = good_file("1.3.0", "old.zip");
  const UpdateFile linux_file = good_file("1.4.0", "tavelo-linux.tar.gz");
  const UpdateFile arm = good_file("1.4.0", "arm.dmg");
  const UpdateFile universal = good_file("1.4.0", "universal.dmg");
  struct Case {
    std::string name;
    std::map<std::string, UpdateFile> files;
    std::string platform;
    std::optional<UpdateFile> want;
  };
  const std::vector<Case> cases{
      {"own platform", {{"linux-x64", linux_file}, {"macos-universal", universal}}, "linux-x64", linux_file},
      {"universal for arm", {{"macos-universal", universal}}, "macos-aarch64", universal},
      {"universal for intel", {{"macos-universal", universal}}, "macos-x86_64", universal},
      {"own before universal", {{"macos-aarch64", arm}, {"macos-universal", universal}}, "macos-aarch64", arm},
      {"universal after a bad own", {{"macos-aarch64", empty}, {"macos-universal", universal}}, "macos-aarch64", universal},
      {"no fallback off the Mac", {{"macos-universal", universal}}, "windows-x64", std::nullopt},
      {"no fallback for linux", {{"macos-universal", universal}}, "linux-x64", std::nullopt},
      {"case counts", {{"linux-x64", linux_file}}, "Linux-x64", std::nullopt},
      {"uppercase digest", {{"linux-x64", upper}}, "linux-x64", std::nullopt},
      {"size 0", {{"linux-x64", empty}}, "linux-x64", std::nullopt},
      {"63 digits", {{"linux-x64", short_digest}}, "linux-x64", std::nullopt},
      {"not hex", {{"linux-x64", non_hex}}, "linux-x64", std::nullopt},
      {"another version's folder", {{"linux-x64", elsewhere}}, "linux-x64", std::nullopt},
      {"no files", {}, "linux-x64", std::nullopt},
  };
  for (const Case& c : cases) {
    AppRelease release;
    release.version = "1.4.0";
    release.files = c.files;
    const UpdateFile* found = release.file_for(c.platform);
    EXPECT_EQ(found != nullptr, c.want.has_value()) << c.name;
    // EXPECT_EQ carries on after a mismatch, so both sides are checked again before they are
    // dereferenced.
    if (found != nullptr && c.want) {
      EXPECT_EQ(*found, *c.want) << c.name;
    }
  }
}

TEST(LegacyRelease, AllowedUrlsLieInTheVersionsOwnFolder) {
  install(alpha);  // downloads "https://dl.example.org/"
  struct Case {
    std::string_view url, version;
    bool allowed;
  };
  // The address must be the base, the version, a slash and then at least one more character. The
  // slash keeps 1.4.01 from passing as 1.4.0. Two dots in a row are refused wherever they stand,
  // even in a..b.zip, and a version of ../x is refused although the address begins with it.
  for (const Case& c : {
           Case{"https://dl.example.org/1.4.0/tavelo.zip", "1.4.0", true},
           Case{"https://dl.example.org/1.4.0/linux/tavelo.zip", "1.4.0", true},
           Case{"https://dl.example.org/1.4.0/x", "1.4.0", true},
           Case{"https://dl.example.org/1.4.0/", "1.4.0", false},
           Case{"https://dl.example.org/1.4.0/../1.3.0/tavelo.zip", "1.4.0", false},
           Case{"https://dl.example.org/1.4.0/../tavelo.zip", "1.4.0", false},
           Case{"https://dl.example.org/1.4.0/a..b.zip", "1.4.0", false},
           Case{"https://dl.example.org/1.3.0/tavelo.zip", "1.4.0", false},
           Case{"https://dl.example.org/1.4.01/tavelo.zip", "1.4.0", false},
           Case{"https://dl.example.org/1.4.0x", "1.4.0", false},
           Case{"http://dl.example.org/1.4.0/tavelo.zip", "1.4.0", false},
           Case{"https://other.example/1.4.0/tavelo.zip", "1.4.0", false},
           Case{"https://dl.example.org.evil/1.4.0/tavelo.zip", "1.4.0", false},
           Case{"https://dl.example.org/../x/tavelo.zip", "../x", false},
           Case{"", "1.4.0", false},
       }) {
    EXPECT_EQ(allowed_url(c.url, c.version), c.allowed) << c.url << " for " << c.version;
  }
}

TEST(LegacyRelease, ManifestTakesThePlatformsFileOrTheReleasePage) {
  install(alpha);
  AppRelease release;
  release.version = "1.4.0";
  release.url = "https://example.org/get";
  release.notes = "Faster fills";
  release.date = "2025-1-5";
  release.min_auto = "1.2.0";
  release.files = {{"macos-universal", good_file("1.4.0", "universal.dmg")}};

  // The manifest names the platform that was asked for, macos-aarch64, although the file comes
  // from the macos-universal entry.
  const manifest::Manifest mac = as_manifest(release, "internal", "macos-aarch64");
  EXPECT_EQ(
      mac, (manifest::Manifest{"1.4.0", 1736035200, "internal", "macos-aarch64",
                               "https://dl.example.org/1.4.0/universal.dmg", 100, digest, "", "Faster fills", "1.2.0"}));

  // An empty date has no release time, and the manifest then carries the largest int64. With no
  // file for Windows, the address falls back to the release page, with size 0 and an empty digest.
  release.date = "";
  release.min_auto.reset();
  const manifest::Manifest windows = as_manifest(release, "stable", "windows-x64");
  EXPECT_EQ(windows, (manifest::Manifest{"1.4.0", std::numeric_limits<std::int64_t>::max(), "stable", "windows-x64",
                                         "https://example.org/get", 0, "", "", "Faster fills", std::nullopt}));
}

// Both sources go through the same limits: max_feed_bytes is allowed, one byte more is refused,
// and text that isn't valid UTF-8 gives nothing.
TEST(LegacyFetch, LocalFilesAndNetworkTextsStopAtTheSameLength) {
  const Folder folder;
  const std::string at_limit(max_feed_bytes, 'a');
  const std::filesystem::path exact = folder.write("exact.txt", at_limit);
  const std::filesystem::path over = folder.write("over.txt", at_limit + "a");
  const std::filesystem::path bad = folder.write("bad.txt", "feed\xff");
  const std::filesystem::path empty = folder.write("empty.txt", "");
  std::vector<std::string> asked;
  // The end of the address picks the kind of answer. "\xc3(" is bad UTF-8, as \xc3 opens a
  // two-byte character and "(" can't continue it.
  const Get http = [&](std::string_view address) -> std::optional<std::string> {
    asked.emplace_back(address);
    if (address.ends_with("/long")) return at_limit + "b";
    if (address.ends_with("/bad")) return std::string("\xc3(");
    if (address.ends_with("/down")) return std::nullopt;
    return std::string("text of ") + std::string(address);
  };
  struct Case {
    std::string address;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases{
      {exact.string(), at_limit},
      {"file://" + exact.string(), at_limit},
      {over.string(), std::nullopt},
      {"file://" + over.string(), std::nullopt},
      {bad.string(), std::nullopt},
      {empty.string(), ""},
      {(folder.path() / "missing").string(), std::nullopt},
      {folder.path().string(), std::nullopt},  // a folder is no text
      {"https://feed.example/v1", "text of https://feed.example/v1"},
      {"ftp://feed.example/v1", "text of ftp://feed.example/v1"},
      {"https://feed.example/long", std::nullopt},
      {"https://feed.example/bad", std::nullopt},
      {"https://feed.example/down", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fetch(c.address, http), c.want) << c.address;
  }
  // Only the addresses with a scheme other than file:// went to the network.
  EXPECT_EQ(asked,
            (std::vector<std::string>{"https://feed.example/v1", "ftp://feed.example/v1", "https://feed.example/long",
                                      "https://feed.example/bad", "https://feed.example/down"}));
  // A Get that holds no function gives no text instead of failing on the call.
  EXPECT_EQ(fetch("https://feed.example/v1", Get{}), std::nullopt);
}

// The flag in the result says whether the address came from the variable. A variable set to
// nothing still counts as set and gives an empty address, while a value that isn't valid UTF-8 is
// passed over for the configured one.
TEST(LegacyFetch, TheVariableReplacesTheConfiguredAddressWhenSet) {
  const LegacyConfig config{.url = "https://feed.example/legacy", .env_var = "ZORLTEST_LEGACY_FEED", .legacy_keys = {}};
  struct Case {
    const char* value;  // nullptr: unset
    FeedUrl want;
  };
  for (const Case& c : {Case{nullptr, {"https://feed.example/legacy", false}},
                        Case{"file:///tmp/feed.txt", {"file:///tmp/feed.txt", true}}, Case{"", {"", true}},
                        Case{"\xff", {"https://feed.example/legacy", false}}}) {
    // The environment belongs to the whole process, so each case sets its own state, and the
    // variable is removed after the loop to leave later tests unaffected.
    if (c.value == nullptr) {
      ::unsetenv("ZORLTEST_LEGACY_FEED");
    } else {
      ::setenv("ZORLTEST_LEGACY_FEED", c.value, 1);
    }
    EXPECT_EQ(feed_url_for(config), c.want) << (c.value == nullptr ? "(unset)" : c.value);
  }
  ::unsetenv("ZORLTEST_LEGACY_FEED");
}

}  // namespace
}  // namespace zorl::update::legacy
