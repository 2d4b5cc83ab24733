// The updater's one configuration: the record an application hands over once at the start
// of the program, and what is read straight from it. Everything that differs between
// applications lives in that record; the library keeps only a reference to it.
#pragma once

#include <optional>
#include <string_view>

#include "zorl/product/product.hpp"

namespace zorl::update {

// The person's update switches; only `auto_check` changes what the updater does.
struct Settings {
  bool auto_check = true;  // the updater may start checks by itself
  bool auto_download = false;
  bool install_on_quit = false;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The application's static update configuration. It lives for the whole process and is
// read from every thread, so it never changes once installed.
struct Config {
  // Name and running version of the application being updated.
  const product::Product& product;
  // File stem of a separate program that puts a downloaded release in place.
  std::optional<std::string_view> helper;
  // A second helper setting; only its presence counts.
  std::optional<std::string_view> installer;
  // The switches when the person's settings lack one.
  Settings defaults;

  // Whether a release can replace the running application without the person: it takes
  // both helper settings.
  bool installs_itself() const { return helper.has_value() && installer.has_value(); }
};

// Makes `record` the process's configuration. Installing the same record again does
// nothing; installing another once one is installed is a programming error and stops
// the program. Safe from any thread.
void install(const Config& record);

// The installed configuration. Using the updater before `install` is a programming
// error: the program stops saying that no update config is installed.
const Config& cfg();

// Whether the installed configuration can install a release itself (the same stop as
// `cfg` without one).
bool can_install_itself();

}  // namespace zorl::update
