// The App started as the program entry starts it: the update configuration and the
// service settings first, then the command table, then the App.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/commands/support.hpp"
#include "support/isolate.hpp"
#include "support/scratch.hpp"
#include "update/config.hpp"
#include "zorl/update/update.hpp"

namespace tavelo::app {
namespace {

// Each runs in a process of its own, started as the program is, before the entry's first
// step: nothing the libraries do on loading may install the records behind its back.
class StartOrderDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartOrderDeathTest, TheRecordsAreReadOnlyAfterTheEntryInstallsThem) {
  EXPECT_DEATH(zorl::update::cfg(),
               "zorl-update: no update config is installed\\. The app calls zorl_update::install\\(&update::CONFIG\\) "
               "at the start of main\\(\\)");
  EXPECT_DEATH(zorl::update::updates_dir(), "no update config is installed");
  EXPECT_DEATH(zorl::update::services(), "zorl-update: no service settings are installed\\.");
}

TEST(StartOrder, TheAppStartsOnTheInstalledRecords) {
  const test_support::Scratch scratch;
  const test_support::ScopedEnv data("TAVELO_DATA_DIR", (scratch / "data").string());
  const test_support::ScopedEnv staging("TAVELO_SNAPSHOT", std::nullopt);
  // The entry's order, through the same step the entry takes.
  const commands::Table& table = support::start();
  EXPECT_EQ(&table, &commands::registry());
  FakeHost host;
  const App app = App::create(host);

  EXPECT_EQ(&zorl::update::cfg(), &tavelo::update::CONFIG);
  EXPECT_EQ(&zorl::update::services(), &tavelo::update::SERVICES);
  EXPECT_EQ(&support::update_config(), &tavelo::update::CONFIG);
  EXPECT_FALSE(zorl::update::can_install_itself());
  EXPECT_EQ(zorl::update::updates_dir(), scratch / "data" / "Updates");
  EXPECT_EQ(zorl::update::Settings::load(scratch / "data"), (zorl::update::Settings{true, false, false}));
  // A second start, as a test or a second mode might make, changes nothing.
  EXPECT_EQ(&support::start(), &table);
  EXPECT_EQ(&zorl::update::cfg(), &tavelo::update::CONFIG);
}

// In a process of its own, as the helper changes the process's environment for good.
int isolated_records() {
  const std::filesystem::path& data = test_support::isolate_data_dir();
  const bool ok = &test_support::isolate_data_dir() == &data && &zorl::update::cfg() == &tavelo::update::CONFIG &&
                  &zorl::update::services() == &tavelo::update::SERVICES &&
                  zorl::update::updates_dir() == data / "Updates" &&
                  data.string().find("tavelo-test-") != std::string::npos;
  return ok ? 0 : 1;
}

TEST_F(StartOrderDeathTest, IsolatedTestsReadTheSameRecordsInTheirOwnDataFolder) {
  // `exit`, not `_Exit`: the scratch folder goes with the process's static objects.
  EXPECT_EXIT(std::exit(isolated_records()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavelo::app
