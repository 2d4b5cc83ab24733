/*
 * Checks the app's own update settings and how the shared updater behaves before and after
 * install() hands them over. The two death tests work in child processes because they need one
 * where install() has not yet run. The middle tests use CONFIG and SERVICES directly, and the last
 * one installs them and reads the folder and channel back through the updater.
 */
#include "update/config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "product/tavelo.hpp"
#include "support/scratch.hpp"
#include "zorl/update/update.hpp"

namespace tavelo::update {
namespace {

using test_support::ScopedEnv;
using test_support::Scratch;

// Each death test runs in a process of its own, which starts with nothing installed.
class BeforeInstallDeathTest : public ::testing::Test {
 protected:
  // The "threadsafe" style runs the test binary afresh for each death statement. A plain fork
  // would inherit whatever an earlier test had installed in the parent.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(BeforeInstallDeathTest, ReadingEitherRecordFirstStopsTheProgram) {
  // EXPECT_DEATH matches this as a regular expression against stderr, so the literal dots and
  // parentheses are escaped.
  const char* no_config =
      "zorl-update: no update config is installed\\. The app calls zorl_update::install\\(&update::CONFIG\\) at "
      "the start of main\\(\\), and its tests through isolate_data_dir\\(\\)";
  EXPECT_DEATH(zorl::update::cfg(), no_config);
  EXPECT_DEATH(zorl::update::updates_dir(), no_config);
  EXPECT_DEATH(zorl::update::channel(), no_config);
  EXPECT_DEATH(zorl::update::Settings::defaults(), no_config);
  EXPECT_DEATH(zorl::update::services(), "zorl-update: no service settings are installed\\.");
  // Installing the configuration alone still leaves the service settings unread.
  EXPECT_DEATH((zorl::update::install(CONFIG), zorl::update::services()), "no service settings are installed");
}

TEST_F(BeforeInstallDeathTest, InstallPutsBothRecordsInPlaceOnce) {
  // The second install() must neither stop the program nor swap the records. The child reports the
  // pointer comparison through its exit code, and _Exit leaves at once without running static
  // destructors.
  EXPECT_EXIT(
      {
        install();
        install();
        const bool same = &zorl::update::cfg() == &CONFIG && &zorl::update::services() == &SERVICES;
        std::_Exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TaveloUpdateConfig, NeedsThePersonToInstallAndNamesItsVariables) {
  EXPECT_FALSE(CONFIG.installs_itself());
  EXPECT_EQ(&CONFIG.product, &tavelo::product());
  EXPECT_EQ(CONFIG.relaunch_names(),
            (std::vector<std::string>{"TAVELO_DATA_DIR", "TAVELO_UPDATE_SERVER", "TAVELO_UPDATE_CHANNEL"}));
  EXPECT_EQ(CONFIG.app_bundle(), "Tavelo.app");
  EXPECT_EQ(zorl::update::words(CONFIG, "{name} has no command-line update helper."),
            "Tavelo has no command-line update helper.");
}

TEST(TaveloUpdateConfig, BuildSettingsFitTogether) {
  // Releases are downloaded from below the download page, on the same host.
  EXPECT_EQ(std::string(CONFIG.downloads), std::string(CONFIG.site_address) + "/");
  EXPECT_TRUE(CONFIG.site_address.starts_with("https://")) << CONFIG.site_address;
  const std::string host = zorl::update::site(CONFIG);
  EXPECT_FALSE(host.empty());
  EXPECT_EQ(host.find('/'), std::string::npos) << host;
  EXPECT_EQ(zorl::update::words(CONFIG, "{page}"), std::string(CONFIG.site_address.substr(8)));
  // An empty list would let the loop below pass without checking a single key.
  ASSERT_FALSE(CONFIG.keys.empty());
  for (const zorl::update::Key& key : CONFIG.keys) {
    EXPECT_FALSE(key.id.empty());
    EXPECT_NE(key.public_key, (std::array<std::uint8_t, 32>{})) << key.id;
  }
  EXPECT_EQ(SERVICES.connect_limit, 8u);
  EXPECT_EQ(&SERVICES.product, &tavelo::product());
  for (const std::string_view base : SERVICES.bases) {
    EXPECT_TRUE(base.starts_with("https://")) << base;
    EXPECT_FALSE(base.ends_with('/')) << base;
  }
  EXPECT_NE(SERVICES.bases[0], SERVICES.bases[1]);
}

TEST(TaveloUpdateConfig, ChannelAndUpdatesFolderFollowTheEnvironment) {
  install();
  const Scratch data;
  const ScopedEnv folder("TAVELO_DATA_DIR", data.path().string());
  EXPECT_EQ(zorl::update::updates_dir(), data.path() / "Updates");
  // One install() serves all four cases, so the channel is read from the environment at the call.
  // Just the exact word "internal" selects that channel here; unset, another case or a leading
  // space falls back to "stable".
  for (const auto& [value, want] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "stable"}, {"internal", "internal"}, {"Internal", "stable"}, {" internal", "stable"}}) {
    const ScopedEnv channel("TAVELO_UPDATE_CHANNEL", value);
    EXPECT_EQ(zorl::update::channel(), want) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tavelo::update
