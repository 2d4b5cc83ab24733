// The updater's one configuration: the record an application hands over once at the start
// of the program, and what is read straight from it. Everything that differs between
// applications lives in that record; the library keeps only a reference to it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// One key that verifies the signed update feed: the publisher's key id and its Ed25519
// public key in compressed Edwards form.
struct Key {
  std::string id;
  std::array<std::uint8_t, 32> public_key{};
  friend bool operator==(const Key&, const Key&) = default;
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
  // Keys that verify the feed's entries, in the order they are tried; none by default,
  // so no entry verifies.
  std::span<const Key> keys = {};
  // Address prefix that every release and pack download address must start with.
  std::string_view downloads = {};

  // Whether a release can replace the running application without the person: it takes
  // both helper settings.
  bool installs_itself() const { return helper.has_value() && installer.has_value(); }
};

// A release version: three unsigned 32-bit numbers, compared major first.
struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  friend auto operator<=>(const Version&, const Version&) = default;
};

// Reads "major.minor.patch" with white space around it: exactly three parts, each an
// optional "+" and one or more ASCII digits, at most 4294967295. Anything else is none.
std::optional<Version> version(std::string_view text);

// Whether both texts are versions and `a`'s is greater.
bool newer(std::string_view a, std::string_view b);

// The looser order of pack versions: the texts split at ".", "-" and "+", each piece
// read as a number (0 when it is not all digits or does not fit), missing pieces 0;
// true when `a` is greater at the first piece that differs.
bool newer_loose(std::string_view a, std::string_view b);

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
