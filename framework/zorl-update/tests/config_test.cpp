/*
 * Checks what settings, service settings, updates folder and keys come out of an installed
 * configuration. Tests that share the process install the same alpha record. Cases that need
 * another record, or none, run in a child process through death tests, where a helper function
 * does the comparing and the exit code 0 says that all of it held.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "records.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update {
namespace config_test {
namespace {

using test_records::alpha;
using test_records::alpha_product;

// A folder of its own under the temporary folder, removed at the end of the test.
class Folder {
 public:
  Folder() {
    std::random_device seed;
    // The random number keeps runs at the same time from sharing a folder.
    path_ = std::filesystem::temp_directory_path() / ("zorl-update-config-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  // A copy would delete the folder while the first object still uses it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    // The form with an error code does not throw for file errors, which a destructor must not let
    // out.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void write(std::string_view name, std::string_view bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test loads it.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

struct SettingsCase {
  std::optional<std::string_view> file;  // none: no file at all
  Settings want;
};

// auto_check on and the other two off. These are also alpha's defaults, as the case without a file
// shows.
constexpr Settings standard{true, false, false};

// A file counts whole or not at all. Unknown keys are passed over, but a known key that is
// repeated or not a boolean, text after the value, or bytes that are not UTF-8 bring back all the
// defaults: auto_download true beside auto_check 1 gives the defaults, not auto_download on.
TEST(UpdateSettings, FileGivesEachKeyOrTheDefaultsWhole) {
  install(alpha);
  // An array gives the values by position: [false,true] sets the first two and leaves the third at
  // its default. Four entries, or one that is not a boolean, refuse the file.
  for (const SettingsCase& c : {
           SettingsCase{std::nullopt, standard},
           SettingsCase{R"({"auto_check":false})", {false, false, false}},
           SettingsCase{R"({"auto_check":false,"auto_check":false})", standard},
           SettingsCase{R"({"auto_check":false,"auto_check":true})", standard},
           SettingsCase{"", standard},
           SettingsCase{"   \n", standard},
           SettingsCase{R"("auto_check")", standard},
           SettingsCase{"true", standard},
           SettingsCase{"null", standard},
           SettingsCase{"{}", standard},
           SettingsCase{R"({"auto_download":true,"install_on_quit":true})", {true, true, true}},
           SettingsCase{R"({"install_on_quit":true,"auto_check":false,"auto_download":true})", {false, true, true}},
           SettingsCase{R"({"auto_check":false,"theme":"dark","n":[1,2]})", {false, false, false}},
           SettingsCase{R"({"auto_check":"false"})", standard},
           SettingsCase{R"({"auto_check":0})", standard},
           SettingsCase{R"({"auto_check":null})", standard},
           SettingsCase{R"({"auto_download":true,"auto_check":1})", standard},
           SettingsCase{" {\"auto_check\":false}\r\n\t", {false, false, false}},
           SettingsCase{R"({"auto_check":false} x)", standard},
           SettingsCase{R"({"auto_check":false}{})", standard},
           SettingsCase{R"({"auto_check":false)", standard},
           SettingsCase{"[false]", {false, false, false}},
           SettingsCase{"[false,true]", {false, true, false}},
           SettingsCase{"[false,true,true]", {false, true, true}},
           SettingsCase{"[]", standard},
           SettingsCase{"[true,true,true,true]", standard},
           SettingsCase{"[true,1]", standard},
           SettingsCase{"[[false]]", standard},
           SettingsCase{"{\"auto_check\":false,\"note\":\"\xff\"}", standard},  // not UTF-8
       }) {
    // A new folder for each case, so the case without a file does not find the one before it.
    const Folder folder;
    if (c.file) folder.write("update-settings.json", *c.file);
    EXPECT_EQ(Settings::load(folder.path()), c.want) << c.file.value_or("(no file)");
  }
}

TEST(UpdateSettings, OnlyTheFileInTheGivenFolderCounts) {
  install(alpha);
  const Folder folder;
  // The updates folder's copy, or a folder of that name, is no settings file.
  std::filesystem::create_directories(folder.path() / "Updates");
  std::ofstream(folder.path() / "Updates" / "update-settings.json") << R"({"auto_check":false})";
  EXPECT_EQ(Settings::load(folder.path()), standard);
  // Now the right name exists in the right place but is a folder, which cannot be read as
  // settings.
  std::filesystem::create_directories(folder.path() / "update-settings.json");
  EXPECT_EQ(Settings::load(folder.path()), standard);
  EXPECT_EQ(Settings::load(folder.path() / "missing"), standard);
}

class UpdateSettingsDeathTest : public ::testing::Test {
 protected:
  // This style starts the test program again for each death check. A plain fork would inherit
  // whatever configuration earlier tests had installed.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A record whose defaults differ from the type's own, in a process of its own.
int settings_with_other_defaults() {
  static const Config quiet{
      .product = alpha_product, .helper = std::nullopt, .installer = std::nullopt, .defaults = {false, true, true}};
  install(quiet);
  const Folder folder;
  bool ok = Settings::defaults() == Settings{false, true, true};
  // With no file the configured defaults come back, not the ones of the type.
  ok = ok && Settings::load(folder.path()) == Settings{false, true, true};
  folder.write("update-settings.json", R"({"auto_check":true})");
  // The key in the file changes auto_check alone; the two missing keys stay true as configured.
  ok = ok && Settings::load(folder.path()) == Settings{true, true, true};
  folder.write("update-settings.json", "[true,false]");
  ok = ok && Settings::load(folder.path()) == Settings{true, false, true};
  // The repeated key refuses the file, so auto_check falls back to the configured false although
  // both entries say true.
  folder.write("update-settings.json", R"({"auto_check":true,"auto_check":true})");
  ok = ok && Settings::load(folder.path()) == Settings{false, true, true};
  return ok ? 0 : 1;
}

TEST_F(UpdateSettingsDeathTest, MissingKeysTakeTheConfiguredDefaults) {
  // _Exit leaves the child without running exit handlers or static destructors. The helper's
  // folder is already gone by then, since the helper has returned.
  EXPECT_EXIT(std::_Exit(settings_with_other_defaults()), ::testing::ExitedWithCode(0), "");
}

const ServiceSettings first_services{
    .product = alpha_product, .connect_limit = 8, .bases = {"https://a.example", "https://b.example"}};
constexpr product::Product beta_product = test_records::product_named("Beta", "1.0.0");
const ServiceSettings second_services{
    .product = beta_product, .connect_limit = 8, .bases = {"https://c.example", "https://d.example"}};

void install_two_service_settings() {
  install_services(first_services);
  install_services(second_services);
}

int install_service_settings_twice() {
  install_services(first_services);
  install_services(first_services);
  // Installing the same object again is accepted, and services() still refers to that very object,
  // not to a copy.
  return &services() == &first_services && services().bases[1] == "https://b.example" ? 0 : 1;
}

TEST_F(UpdateSettingsDeathTest, ServiceSettingsAreInstalledOnce) {
  // The expected text is a regular expression matched against the child's error output, which is
  // why the dots and brackets are escaped.
  EXPECT_DEATH(services(),
               "zorl-update: no service settings are installed\\. The app installs them at the start of main\\(\\)");
  EXPECT_DEATH(install_two_service_settings(),
               "zorl-update: Alpha's service settings are installed already; Beta's can't replace them");
  EXPECT_EXIT(std::_Exit(install_service_settings_twice()), ::testing::ExitedWithCode(0), "");
}

constexpr product::Product located = [] {
  product::Product p = test_records::product_named("Delta", "1.0.0");
  // Names the environment variable that moves the data folder, so the test can point it at a
  // folder of its own.
  p.data.override_var = "ZORLTEST_DATA_DIR";
  return p;
}();

int updates_folder_in_data_folder() {
  static const Config record{.product = located,
                             .helper = std::nullopt,
                             .installer = std::nullopt,
                             .defaults = {},
                             .folder = "Staged releases"};
  install(record);
  const Folder data;
  ::setenv("ZORLTEST_DATA_DIR", data.path().c_str(), 1);
  // For a data folder /tmp/x the expected result is "/tmp/x/Staged releases": the configured name
  // is joined on as it is, space included.
  return updates_dir() == data.path() / "Staged releases" ? 0 : 1;
}

TEST_F(UpdateSettingsDeathTest, UpdatesFolderIsTheConfiguredFolderInTheDataFolder) {
  EXPECT_EXIT(std::_Exit(updates_folder_in_data_folder()), ::testing::ExitedWithCode(0), "");
}

TEST(UpdateKeys, CopiesKeepEveryKeyInOrder) {
  install(alpha);
  // The name k2 appears twice with different bytes and the list is not sorted, so dropping repeats
  // or ordering by name would show.
  const std::vector<Key> list{Key{"k2", {2}}, Key{"k1", {1}}, Key{"k2", {3}}};
  EXPECT_EQ(owned(list), list);
  EXPECT_TRUE(owned({}).empty());
  // The installed test record names no key.
  EXPECT_TRUE(keys().empty());
}

}  // namespace
}  // namespace config_test
}  // namespace zorl::update
