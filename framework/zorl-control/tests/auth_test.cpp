/*
 * Checks the control channel's authentication pieces against the real file system and real
 * sockets: tokens, private files, the discovery record and loopback listening. File tests share a
 * fixture that gives each one its own temporary folder, and the port tests occupy real ports
 * before asking for one. The removal test ties the parts together, since whether a discovery file
 * may go depends on its own pid and port and on the token file beside it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "zorl/control/auth.hpp"

namespace auth_test {

namespace auth = zorl::control::auth;
namespace fs = std::filesystem;
using zorl::control::Kind;

namespace {

// Gives each test an empty folder under root. GoogleTest calls TearDown even after a fatal
// assertion, so a failed test leaves nothing behind either.
class Folder : public testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep simultaneous runs apart; the remove_all below clears leftovers
    // from a killed run that had the same pid.
    root = fs::temp_directory_path() / ("zorl-control-auth-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // A missing file reads as an empty string, so tests compare against non-empty contents.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path root;
};

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type and keeps the nine permission bits.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(Auth, TokensAreFreshHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    auto t = auth::new_token();
    ASSERT_TRUE(t);
    // Two hex digits per byte make 64 characters 32 bytes; the set then shows that no two of the
    // 20 tokens are equal.
    ASSERT_EQ(t->size(), 64u);
    EXPECT_EQ(t->find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(*t);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(Auth, TokensMatchOnlyWhenEqual) {
  struct Case {
    std::string a, b;
    bool match;
  };
  // The last case has an embedded NUL: a comparison that stopped there, as C string functions do,
  // would take the two-byte token for "a".
  const Case cases[] = {
      {"abc", "abc", true}, {"", "", true},      {"abc", "abd", false}, {"abc", "ab", false},
      {"ab", "abc", false}, {"", "a", false},    {std::string("a\0", 2), "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(auth::tokens_match(c.a, c.b), c.match) << c.a << " / " << c.b;
}

TEST_F(Folder, PrivateFilesAre0600InA0700Folder) {
  const fs::path folder = root / "data" / "control";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);  // wider than it should be: narrowed
  const mode_t old = ::umask(0);  // the file is still 0600 whatever the umask
  // The result is kept and asserted only after the umask is restored, because a failing ASSERT
  // returns at once and would leave the whole process with umask 0.
  auto ok = auth::write_private(folder / "27920.token", "secret");
  ::umask(old);
  ASSERT_TRUE(ok) << ok.error().message;
  // write_private ends the contents with a newline, which is why readers of tokens have to trim.
  EXPECT_EQ(slurp(folder / "27920.token"), "secret\n");
  EXPECT_EQ(mode_of(folder / "27920.token"), 0600u);
  EXPECT_EQ(mode_of(folder), 0700u);
  // A second write replaces the first.
  ASSERT_TRUE(auth::write_private(folder / "27920.token", "other"));
  EXPECT_EQ(slurp(folder / "27920.token"), "other\n");
}

TEST_F(Folder, APlantedLinkIsReplacedNotFollowed) {
  const fs::path folder = root / "control";
  fs::create_directories(folder);
  const fs::path victim = root / "victim";
  put(victim, "keep me");
  fs::create_symlink(victim, folder / "current.json");
  // Writing through the link would overwrite victim, so three things are checked: the target is
  // unchanged, the name is no longer a link, and it holds the new contents.
  ASSERT_TRUE(auth::write_private(folder / "current.json", "{}"));
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(folder / "current.json"));
  EXPECT_EQ(slurp(folder / "current.json"), "{}\n");
}

TEST_F(Folder, ABadControlFolderIsRefusedAndLeavesNoFile) {
  {
    // A bare file name has no parent path, so there is no folder whose owner and mode could be
    // checked.
    auto r = auth::write_private("27920.token", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "no folder");
    EXPECT_EQ(r.error().kind, Kind::InvalidInput);
  }
  {
    // The control folder itself is a link to somewhere else.
    fs::create_directories(root / "elsewhere");
    fs::create_symlink(root / "elsewhere", root / "control");
    auto r = auth::write_private(root / "control" / "1.token", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "the control folder is a link, not a folder");
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  }
  // Only root can give a folder to another user, so this part is passed over for ordinary users.
  if (::geteuid() == 0) {
    const fs::path theirs = root / "theirs";
    fs::create_directories(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    auto r = auth::write_private(theirs / "1.token", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "the control folder belongs to another user");
    EXPECT_FALSE(fs::exists(theirs / "1.token"));
  }
}

TEST_F(Folder, ReadSmallTakesOnlySmallUtf8Files) {
  struct Case {
    std::string bytes;
    std::optional<std::string> text;
  };
  // The limit is inclusive: 4096 bytes are read, 4097 are not. An empty file is a valid empty
  // text, distinct from nullopt for a file that cannot be used.
  const Case cases[] = {
      {"abc\n", "abc\n"},
      {std::string(4096, 'a'), std::string(4096, 'a')},
      {std::string(4097, 'a'), std::nullopt},
      {"\xFF\xFE", std::nullopt},
      {"", ""},
  };
  for (const auto& c : cases) {
    put(root / "f", c.bytes);
    EXPECT_EQ(auth::read_small(root / "f"), c.text) << c.bytes.size();
  }
  EXPECT_EQ(auth::read_small(root / "missing"), std::nullopt);
  EXPECT_EQ(auth::read_small(root), std::nullopt);  // a folder
  // read_token trims whitespace at both ends, and a file with nothing else in it counts as having
  // no token rather than an empty one.
  put(root / "t", "  tok \n");
  EXPECT_EQ(auth::read_token(root / "t"), "tok");
  put(root / "t", " \n");
  EXPECT_EQ(auth::read_token(root / "t"), std::nullopt);
}

TEST(Auth, DiscoveryReadsBackOnlyAValidRecord) {
  const auth::Discovery d{4242, "tavelo", "0.11.0", 1700000000, 27920};
  EXPECT_EQ(nlohmann::ordered_json(d.to_json()).dump(),
            R"({"app":"tavelo","pid":4242,"port":27920,"started":1700000000,"version":"0.11.0"})");
  EXPECT_EQ(auth::Discovery::from_json(d.to_json()), d);

  struct Case {
    std::string text;
    std::optional<auth::Discovery> record;
  };
  // app, pid and port are required and must fit their types: cut to 16 bits, port 70000 would
  // become 4464, and pid 4294967296 would become 0 in 32 bits. started and version are optional,
  // so a negative or mistyped value falls back to 0 or "", and unknown keys are ignored.
  const Case cases[] = {
      {R"({"app":"a","pid":1,"port":1})", auth::Discovery{1, "a", "", 0, 1}},
      {R"({"app":"a","pid":4294967295,"port":65535,"started":5,"version":"v","x":1})",
       auth::Discovery{4294967295u, "a", "v", 5, 65535}},
      {R"({"app":"a","pid":1,"port":1,"started":-5,"version":3})", auth::Discovery{1, "a", "", 0, 1}},
      {R"({"app":"a","pid":1,"port":0})", std::nullopt},
      {R"({"app":"a","pid":1,"port":70000})", std::nullopt},
      {R"({"app":"a","pid":1,"port":80.0})", std::nullopt},
      {R"({"app":"a","pid":-1,"port":80})", std::nullopt},
      {R"({"app":"a","pid":4294967296,"port":80})", std::nullopt},
      {R"({"pid":1,"port":80})", std::nullopt},
      {R"({"app":null,"pid":1,"port":80})", std::nullopt},
      {R"([1])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto v = nlohmann::ordered_json::parse(c.text);
    EXPECT_EQ(auth::Discovery::from_json(v), c.record) << c.text;
  }
}

TEST_F(Folder, RemovalLeavesAnotherInstancesFiles) {
  const auth::Files files{root / "control"};
  EXPECT_EQ(files.token(27920), root / "control" / "27920.token");
  const std::string mine = "a1", theirs = "b2";
  const auto pid = static_cast<std::uint32_t>(::getpid());
  auto write_discovery = [&](std::uint32_t p, std::uint16_t port) {
    ASSERT_TRUE(auth::write_private(files.discovery(), zorl::core::json::write(
                                                           auth::Discovery{p, "tavelo", "1", 0, port}.to_json(),
                                                           zorl::core::json::Layout::Compact)));
  };

  // Another instance took the port: its token file stays, and so does its current.json.
  ASSERT_TRUE(auth::write_private(files.token(27920), theirs));
  write_discovery(pid, 27920);
  auth::remove_token_file(files.token(27920), mine);
  // The pid and port in current.json both match here, so the differing token on disk is all that
  // keeps it.
  auth::remove_discovery(files, 27920, mine);
  EXPECT_TRUE(fs::exists(files.token(27920)));
  EXPECT_TRUE(fs::exists(files.discovery()));

  // Another process wrote current.json.
  ASSERT_TRUE(auth::write_private(files.token(27920), mine));
  write_discovery(pid + 1, 27920);
  auth::remove_discovery(files, 27920, mine);
  EXPECT_TRUE(fs::exists(files.discovery()));
  // Now the pid and token match, but the record names 27921 while removal is asked for 27920.
  write_discovery(pid, 27921);
  auth::remove_discovery(files, 27920, mine);
  EXPECT_TRUE(fs::exists(files.discovery()));

  // Ours: both go (the token file first, so current.json then sees it unreadable).
  write_discovery(pid, 27920);
  // The padded token still matches the stored a1, so whitespace around it does not count in the
  // comparison.
  auth::remove_token_file(files.token(27920), " a1\n");
  EXPECT_FALSE(fs::exists(files.token(27920)));
  // With the token file already gone, the matching pid and port are enough; a missing token does
  // not count as another instance's.
  auth::remove_discovery(files, 27920, mine);
  EXPECT_FALSE(fs::exists(files.discovery()));
}

// Holds `count` consecutive loopback ports, trying a few places below Linux's ephemeral range
// (32768 and up): there the TIME_WAIT ends of other tests' connections take ports at random.
std::vector<zorl::control::Fd> hold_ports(unsigned count, std::uint16_t& base) {
  for (unsigned start = 20000; start + count < 32768; start += 997) {
    std::vector<zorl::control::Fd> held;
    for (unsigned i = 0; i < count; ++i) {
      // One try per call, so a busy port fails instead of moving on to the next, which would break
      // the consecutive run. On a break, the ports held so far are released as the vector goes out
      // of scope.
      auto fd = auth::bind_loopback(static_cast<std::uint16_t>(start + i), 1);
      if (!fd) break;
      held.push_back(std::move(*fd));
    }
    if (held.size() == count) {
      // base is set only on success; an empty vector tells the caller that no run was found.
      base = static_cast<std::uint16_t>(start);
      return held;
    }
  }
  return {};
}

TEST(Auth, BindMovesPastBusyPorts) {
  std::uint16_t base = 0;
  auto held = hold_ports(16, base);
  if (held.empty()) GTEST_SKIP() << "no 16 free ports in a row";
  {
    // Sixteen tries cover base to base + 15, exactly the ports held, so the search runs out.
    auto r = auth::bind_loopback(base, 16);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::AddressInUse);
  }
  {
    // One try only: the busy port is the failure even though later ones may be free.
    auto r = auth::bind_loopback(base, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::AddressInUse);
  }
  held.pop_back();  // free the 16th
  auto r = auth::bind_loopback(base, 16);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(auth::local_port(r->get()), base + 15);
  {
    // Only one candidate exists here, so the outcome is either that port or AddressInUse. Counting
    // on in 16 bits would wrap to 0, which asks the system for any port.
    auto top = auth::bind_loopback(65535, 5);  // never above 65535
    if (!top) {
      EXPECT_EQ(top.error().kind, Kind::AddressInUse);
    }
  }
}

TEST(Auth, PortZeroLetsTheSystemChooseOnLoopback) {
  auto r = auth::bind_loopback(0, 16);
  ASSERT_TRUE(r) << r.error().message;
  auto port = auth::local_port(r->get());
  ASSERT_TRUE(port);
  EXPECT_NE(*port, 0);
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  // Reads the address back from the socket itself, so the check covers what was really bound.
  ASSERT_EQ(::getsockname(r->get(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
  EXPECT_TRUE(auth::require_loopback(addr));
}

TEST(Auth, RequireLoopbackNamesTheOtherAddress) {
  sockaddr_storage s{};
  // v4 is a view of s, so changing its address below changes what the next call sees while port 80
  // stays for the message.
  auto& v4 = reinterpret_cast<sockaddr_in&>(s);
  v4.sin_family = AF_INET;
  v4.sin_port = htons(80);
  v4.sin_addr.s_addr = htonl(0x7f000105);  // 127.0.1.5
  EXPECT_TRUE(auth::require_loopback(s));
  v4.sin_addr.s_addr = htonl(0xc0a80001);  // 192.168.0.1
  auto r = auth::require_loopback(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "the control channel listens on loopback only, not 192.168.0.1:80");
  EXPECT_EQ(r.error().kind, Kind::InvalidInput);
  sockaddr_storage s6{};
  auto& v6 = reinterpret_cast<sockaddr_in6&>(s6);
  v6.sin6_family = AF_INET6;
  v6.sin6_addr = in6addr_loopback;
  EXPECT_TRUE(auth::require_loopback(s6));
  // The unspecified address would listen on every interface, so it is refused although it names no
  // particular outside host.
  v6.sin6_addr = in6addr_any;
  EXPECT_FALSE(auth::require_loopback(s6));
}

}  // namespace

}  // namespace auth_test
