// What the application's sheets and the Preferences window are told about the product
// and about the update service: the product's words, and one frame's snapshot of the
// updater with its one-line summary. Built and read on the window's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zorl/update/updater.hpp"

namespace zorl::ui::sheets {

// The product's words that the application hands to its sheets and pages.
struct Words {
  std::string name;   // the product's display name
  std::string site;   // host name of the product's web site, asked for news of updates
  std::string files;  // the noun for the person's own files
  friend bool operator==(const Words&, const Words&) = default;
};

// A snapshot of the update service for one frame. Every field is a copy, so it stays
// valid while the service changes under it.
struct UpdateFacts {
  std::string version;                 // the running version
  std::optional<std::string> problem;  // about an installed update that did not take
  std::optional<std::string> skipped;  // a version not offered again
  update::updater::State status;
  std::uint64_t received = 0;          // bytes of the current download so far
  bool place_by_hand = false;          // a downloaded release waits to be put in place by hand
  bool installs_itself = false;        // the configuration can install a release itself
  bool auto_check = false;             // the saved setting to check automatically
  bool busy = false;                   // a check or a download runs

  // The snapshot of `updater`. Reads the installed update configuration: without one
  // the program stops (a programming error).
  static UpdateFacts of(const update::updater::Updater& updater);

  // The state in one sentence, as the updates page shows it ("Not checked yet.").
  std::string line(const Words& words) const;

  friend bool operator==(const UpdateFacts&, const UpdateFacts&) = default;
};

}  // namespace zorl::ui::sheets
