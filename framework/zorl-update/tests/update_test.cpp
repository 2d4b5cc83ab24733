/*
 * Checks the update configuration and what is derived from it: the install-once rule, relaunch
 * variable names, bundle name, site, message texts and channel, along with version parsing and
 * comparison and the updater's starting state and progress counter. Most cases sit in tables of
 * inputs and expected results. The installed record is shared by the whole process, so ordinary
 * tests install only `alpha`, in any order, while tests needing another record or none run their
 * statements in a death test's child process.
 */
#include "zorl/update/update.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "records.hpp"
#include "zorl/update/updater.hpp"

namespace zorl::update {
namespace update_test {
namespace {

using test_records::alpha;
using test_records::alpha_product;
using test_records::product_named;

constexpr product::Product beta_product = product_named("Beta", "0.9.0");

// Unlike `alpha` it sets both helper and installer, so can_install_itself tells the two records
// apart.
const Config beta{.product = beta_product, .helper = "beta-helper", .installer = "msi", .defaults = {}};

// The cell is process-wide and filled once, so each death test runs in a process of its
// own that starts with nothing installed.
class UpdateConfigDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style starts the test binary afresh for the child. The fast style only forks,
  // and the child would inherit a record that an earlier test had installed.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(UpdateConfigDeathTest, EveryReadWithoutAConfigStopsTheProgram) {
  // The text is matched as a regular expression, hence the escaped dots and parentheses.
  const char* message =
      "zorl-update: no update config is installed\\. The app calls "
      "zorl_update::install\\(&update::CONFIG\\) at the start of main\\(\\)";
  EXPECT_DEATH(cfg(), message);
  EXPECT_DEATH(can_install_itself(), message);
}

TEST_F(UpdateConfigDeathTest, AnotherConfigCannotReplaceTheInstalledOne) {
  // The extra parentheses keep the macro from taking the comma between the two calls as an
  // argument separator. The first install succeeds and the second ends the program, naming both
  // products.
  EXPECT_DEATH((install(alpha), install(beta)),
               "zorl-update: Alpha's update config is installed already; Beta's can't replace it");
  // The same record again changes nothing: the child goes on and exits normally.
  EXPECT_EXIT(
      {
        install(beta);
        install(beta);
        std::_Exit(&cfg() == &beta && cfg().product.version == "0.9.0" && can_install_itself() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Being set is what counts, not the content: two empty strings still give true, while either
// setting alone gives false.
TEST(UpdateConfig, InstallsItselfOnlyWithBothHelperSettings) {
  struct Case {
    std::optional<std::string_view> helper;
    std::optional<std::string_view> installer;
    bool want;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, false}, Case{"helper", std::nullopt, false},
                        Case{std::nullopt, "installer", false}, Case{"helper", "installer", true}, Case{"", "", true}}) {
    const Config record{.product = alpha_product, .helper = c.helper, .installer = c.installer, .defaults = {}};
    EXPECT_EQ(record.installs_itself(), c.want) << c.helper.value_or("(none)") << " " << c.installer.value_or("(none)");
  }
}

TEST(UpdateConfig, InstalledRecordIsTheOneRead) {
  install(alpha);
  install(alpha);
  // Comparing addresses shows that cfg hands back the installed object itself and not a copy, so
  // an installed record has to live as long as anything may read it.
  EXPECT_EQ(&cfg(), &alpha);
  EXPECT_EQ(cfg().product.name, "Alpha");
  EXPECT_FALSE(can_install_itself());
}

TEST(Updater, StartsIdleWithNothingReceived) {
  const updater::Updater u;
  EXPECT_TRUE(std::holds_alternative<updater::Idle>(u.state));
  EXPECT_EQ(u.received(), 0u);
  EXPECT_FALSE(u.problem || u.skip || u.reveal || u.job);
  EXPECT_EQ(u.settings, Settings{});
}

// Four threads add 3 ten thousand times each: 4 * 10000 * 3 = 120000. A lost addition would make
// the total smaller.
TEST(Updater, ReceivedFollowsTheCounterAnotherThreadAdvances) {
  updater::Updater u;
  // A copy of the updater's handle to the counter, which each thread copies again, so none of them
  // touches the updater itself.
  const auto counter = u.progress;
  std::vector<std::thread> downloads;
  for (int t = 0; t < 4; ++t) {
    downloads.emplace_back([counter] {
      for (int i = 0; i < 10000; ++i) counter->fetch_add(3, std::memory_order_relaxed);
    });
  }
  // Joining first makes every addition visible to the read below; the relaxed additions give no
  // such order on their own.
  for (std::thread& t : downloads) t.join();
  EXPECT_EQ(u.received(), 120000u);
  // A moved updater keeps the counter the download thread holds.
  const updater::Updater moved = std::move(u);
  counter->fetch_add(1);
  EXPECT_EQ(moved.received(), 120001u);
}

}  // namespace
}  // namespace update_test
}  // namespace zorl::update

namespace zorl::update {
namespace update_test {
namespace {

TEST(Versions, ParseOnlyThreeDecimalParts) {
  struct Case {
    std::string_view text;
    std::optional<Version> want;
  };
  // Surrounding white space is dropped, including the non-ASCII spaces U+00A0 and U+3000, but a
  // space inside is refused. A leading plus and leading zeros are accepted, so "+1.02.3" is 1.2.3.
  // Parts are 32-bit: 4294967295 fits and 4294967296 gives no version. One literal is split in two
  // so that the "1" isn't read as part of the hex escape before it.
  for (const Case& c : {
           Case{"1.2.3", Version{1, 2, 3}},
           Case{" 1.2.3\n", Version{1, 2, 3}},
           Case{"\xc2\xa0"
                "1.2.3\xe3\x80\x80",
                Version{1, 2, 3}},
           Case{"+1.02.3", Version{1, 2, 3}},
           Case{"4294967295.0.0", Version{4294967295u, 0, 0}},
           Case{"1.2", std::nullopt},
           Case{"1.2.3.4", std::nullopt},
           Case{"1.2.3.", std::nullopt},
           Case{"1..3", std::nullopt},
           Case{"1.2.x", std::nullopt},
           Case{"1.2.3-beta", std::nullopt},
           Case{"4294967296.0.0", std::nullopt},
           Case{"+.1.2", std::nullopt},
           Case{"-1.2.3", std::nullopt},
           Case{"1. 2.3", std::nullopt},
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(version(c.text), c.want) << c.text;
  }
}

TEST(Versions, StrictAndLooseComparisons) {
  struct Case {
    std::string_view a, b;
    bool strict, loose;
  };
  // The strict comparison needs three proper parts on both sides and is otherwise false, so "2" is
  // not newer than "1.9.9" there. The loose one compares piece by piece as numbers: 10 beats 2,
  // and in "1.2.3-rc.2" the final 2 is an extra piece set against a missing 0, which makes it
  // newer than "1.2.3".
  for (const Case& c : {
           Case{"1.10.0", "1.9.9", true, true},
           Case{"1.2.3", "1.2.3", false, false},
           Case{"1.2.3", "1.2", false, true},  // the missing piece counts 0
           Case{"1.2", "1.2.3", false, false},
           Case{"1.2.3-rc.2", "1.2.3", false, true},
           Case{"1.2.3-beta", "1.2.3", false, false},
           Case{"1.2", "1.2.0", false, false},
           Case{"2", "1.9.9", false, true},
           Case{"10.0", "2.0", false, true},
           Case{"1.0.99999999999999999999", "1.0.1", false, false},  // a piece past 64 bits counts 0
           Case{"2.0.0", "+1.0.0", true, true},
       }) {
    EXPECT_EQ(newer(c.a, c.b), c.strict) << c.a << " over " << c.b;
    EXPECT_EQ(newer_loose(c.a, c.b), c.loose) << c.a << " over " << c.b;
  }
}

}  // namespace
}  // namespace update_test
}  // namespace zorl::update

namespace zorl::update {
namespace update_test {
namespace {

using test_records::alpha;

// product_named leaves `data` empty, so a lambda called on the spot fills in the variable while
// the result stays a compile-time constant.
constexpr product::Product with_data_var = [] {
  product::Product p = test_records::product_named("Gamma", "1.0.0");
  p.data.override_var = "ZORLTEST_DATA_DIR";
  return p;
}();

TEST(UpdateConfig, RelaunchNamesFollowTheChoices) {
  static constexpr std::string_view listed[] = {"ZORLTEST_ONE", "OTHER_TWO"};
  struct Case {
    RelaunchVars vars;
    ChannelVar channel;
    std::vector<std::string> want;
  };
  // Order matters, since whole lists are compared. The defaults give the data override variable,
  // then the product's prefix with UPDATE_SERVER, then the channel variable, which is left out
  // when there is none. A listed choice replaces all of that without adding the channel variable,
  // and the prefixed choice yields no names.
  for (const Case& c : {
           Case{RelaunchVars::defaults(),
                ChannelVar::product_default(),
                {"ZORLTEST_DATA_DIR", "ZORLTEST_UPDATE_SERVER", "ZORLTEST_UPDATE_CHANNEL"}},
           Case{RelaunchVars::defaults(),
                ChannelVar::named("MY_CHANNEL"),
                {"ZORLTEST_DATA_DIR", "ZORLTEST_UPDATE_SERVER", "MY_CHANNEL"}},
           Case{RelaunchVars::defaults(), ChannelVar::none(), {"ZORLTEST_DATA_DIR", "ZORLTEST_UPDATE_SERVER"}},
           Case{RelaunchVars::listed(listed), ChannelVar::product_default(), {"ZORLTEST_ONE", "OTHER_TWO"}},
           Case{RelaunchVars::listed({}), ChannelVar::product_default(), {}},
           Case{RelaunchVars::prefixed(), ChannelVar::product_default(), {}},
       }) {
    Config record{.product = with_data_var, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};
    record.relaunch_vars = c.vars;
    record.channel_var = c.channel;
    // The kinds are printed as numbers, so a failing case shows its two choices as two adjacent
    // digits.
    EXPECT_EQ(record.relaunch_names(), c.want) << static_cast<int>(c.vars.kind) << static_cast<int>(c.channel.kind);
  }
}

// With no bundle set, the name is the product's name plus ".app"; a set bundle is used as it
// stands, with nothing appended.
TEST(UpdateConfig, BundleNameDefaultsToTheProductsApp) {
  Config record{.product = with_data_var, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};
  EXPECT_EQ(record.app_bundle(), "Gamma.app");
  record.bundle = "Gamma Studio.app";
  EXPECT_EQ(record.app_bundle(), "Gamma Studio.app");
}

TEST(UpdateConfig, SiteIsTheHostOfTheDownloadPage) {
  struct Case {
    std::string_view address, host;
  };
  for (const Case& c : {
           Case{"https://tavelo.example.org/download", "tavelo.example.org"},
           Case{"https://tavelo.example.org", "tavelo.example.org"},
           Case{"http://a.example:8080/x/y", "a.example:8080"},
           Case{"tavelo.example.org", "tavelo.example.org"},
           Case{"tavelo.example.org/get/", "tavelo.example.org"},
           Case{"x://y://z/w", "y:"},  // only the first "://" counts
           Case{"https://", ""},
           Case{"", ""},
       }) {
    Config record{.product = with_data_var, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};
    record.site_address = c.address;
    EXPECT_EQ(site(record), c.host) << c.address;
  }
}

TEST(UpdateConfig, WordsFillNameThenSiteThenPage) {
  // The cases refer to their product by reference, so this one must outlive the loop.
  constexpr product::Product braced = test_records::product_named("{site} Pro", "1.0.0");
  struct Case {
    const product::Product& product;
    std::string_view address, message, want;
  };
  // The order of filling shows in the results: "{name}" becomes "{site} Pro", and the later site
  // step turns that into "dl.example.org Pro". The page goes in last, so a "{name}" inside it is
  // never looked at again. The page is the address without its scheme, and unknown or differently
  // cased placeholders stay as written.
  for (const Case& c : {
           Case{with_data_var, "https://dl.example.org/get", "{name} has no command-line update helper.",
                "Gamma has no command-line update helper."},
           Case{with_data_var, "https://dl.example.org/get", "Get it from {site} ({page}).",
                "Get it from dl.example.org (dl.example.org/get)."},
           Case{with_data_var, "https://dl.example.org/get", "{name}{name} {nam} {Site}", "GammaGamma {nam} {Site}"},
           // A product name holding "{site}" is filled in turn; a page holding "{name}" is not.
           Case{braced, "https://dl.example.org", "{name}", "dl.example.org Pro"},
           Case{with_data_var, "https://dl.example.org/{name}", "{page}", "dl.example.org/{name}"},
           Case{with_data_var, "dl.example.org/get", "{page}", "dl.example.org/get"},
       }) {
    Config record{.product = c.product, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};
    record.site_address = c.address;
    EXPECT_EQ(words(record, c.message), c.want) << c.message;
  }
}

TEST(UpdateChannel, OnlyExactlyInternalPicksTheInternalChannel) {
  // The name of the variable comes from the installed record: alpha's prefix ZORLTEST_ gives
  // ZORLTEST_UPDATE_CHANNEL. Installing alpha again after another test did so changes nothing.
  install(alpha);
  struct Case {
    const char* value;  // nullptr: unset
    std::string_view want;
  };
  // The value must equal "internal" byte for byte. Other case, added white space, an accented
  // letter or bytes that aren't valid UTF-8 all fall back to stable, without an error.
  for (const Case& c :
       {Case{nullptr, "stable"}, Case{"internal", "internal"}, Case{"Internal", "stable"}, Case{" internal", "stable"},
        Case{"internal\n", "stable"}, Case{"", "stable"}, Case{"stable", "stable"}, Case{"beta", "stable"},
        Case{"intern\xc3\xa1l", "stable"}, Case{"\xff", "stable"}}) {
    // A null value can't be handed to setenv, and being unset is a case of its own beside the
    // empty string.
    if (c.value == nullptr) {
      ::unsetenv("ZORLTEST_UPDATE_CHANNEL");
    } else {
      ::setenv("ZORLTEST_UPDATE_CHANNEL", c.value, 1);
    }
    // The expected answer changes within one process, so channel has to read the environment at
    // each call and not remember its first result.
    EXPECT_EQ(channel(), c.want) << (c.value == nullptr ? "(unset)" : c.value);
  }
  ::unsetenv("ZORLTEST_UPDATE_CHANNEL");
}

// Another record in a process of its own: the installed one is fixed for the process.
int channel_of_named_variable() {
  // Static so that the record outlives this function, since the installed record is read in place.
  static const Config named{.product = alpha_product,
                            .helper = std::nullopt,
                            .installer = std::nullopt,
                            .defaults = {},
                            .channel_var = ChannelVar::named("OTHER_CHANNEL")};
  install(named);
  ::setenv("ZORLTEST_UPDATE_CHANNEL", "internal", 1);
  // Only the default variable says internal at this point, so stable shows that a named variable
  // replaces the default rather than adding to it.
  const bool ignores_default = channel() == "stable";
  ::setenv("OTHER_CHANNEL", "internal", 1);
  // The result becomes the child's exit code: 0 only if the default variable was ignored and the
  // named one obeyed.
  return ignores_default && channel() == "internal" ? 0 : 1;
}

int channel_without_variable() {
  static const Config none{.product = alpha_product,
                           .helper = std::nullopt,
                           .installer = std::nullopt,
                           .defaults = {},
                           .channel_var = ChannelVar::none()};
  // With no channel variable configured, even the default name set to internal must leave the
  // channel stable.
  install(none);
  ::setenv("ZORLTEST_UPDATE_CHANNEL", "internal", 1);
  return channel() == "stable" ? 0 : 1;
}

TEST_F(UpdateConfigDeathTest, ChannelReadsOnlyTheConfiguredVariable) {
  // Each helper installs its own record, so each needs its own child. _Exit hands the helper's
  // result straight over as the exit code, without running static destructors.
  EXPECT_EXIT(std::_Exit(channel_of_named_variable()), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::_Exit(channel_without_variable()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace update_test
}  // namespace zorl::update
