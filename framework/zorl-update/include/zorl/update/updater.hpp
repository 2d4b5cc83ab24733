// The update service as the application holds it: the state it is in, what it remembers
// of installs that did not take, and the counter its download thread advances. The
// application owns one and changes it on the window's thread; screens only read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "zorl/update/manifest.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update::updater {

// No check has run yet.
struct Idle {
  friend bool operator==(const Idle&, const Idle&) = default;
};
// A check of the update feed runs.
struct Checking {
  friend bool operator==(const Checking&, const Checking&) = default;
};
// The running version is the newest.
struct UpToDate {
  friend bool operator==(const UpToDate&, const UpToDate&) = default;
};
// A newer release can be downloaded.
struct Available {
  manifest::Manifest manifest;
  friend bool operator==(const Available&, const Available&) = default;
};
// The release is being downloaded.
struct Downloading {
  manifest::Manifest manifest;
  friend bool operator==(const Downloading&, const Downloading&) = default;
};
// The release is downloaded, checked and staged at `path`.
struct Ready {
  manifest::Manifest manifest;
  std::filesystem::path path;
  friend bool operator==(const Ready&, const Ready&) = default;
};
// A check, download or install went wrong; the message says what.
struct Failed {
  std::string message;
  friend bool operator==(const Failed&, const Failed&) = default;
};

// One state at a time; the alternatives' order is their stored number (Idle 0 … Failed 6).
using State = std::variant<Idle, Checking, UpToDate, Available, Downloading, Ready, Failed>;

// The background work the updater waits for.
enum class Job : std::uint8_t { Check = 0, Download = 1 };

class Updater {
 public:
  Updater() = default;
  // One updater owns its counter: a copy would share what the download thread advances.
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;
  Updater(Updater&&) = default;
  Updater& operator=(Updater&&) = default;

  State state = Idle{};
  // The message about an installed update that did not take.
  std::optional<std::string> problem;
  // A version not to offer again: skipped by the person, or one that did not take.
  std::optional<std::string> skipped;
  // Bytes of the running download so far; the download thread adds to it while the
  // window's thread reads it.
  std::shared_ptr<std::atomic<std::uint64_t>> progress = std::make_shared<std::atomic<std::uint64_t>>(0);
  // A downloaded release that waits to be put in place by hand, because it cannot replace
  // the running application by itself.
  std::optional<std::filesystem::path> reveal;
  Settings settings;
  // The running job: a check, a download, or none.
  std::optional<Job> job;

  // The counter's value now; a read during a download is the count at that moment.
  std::uint64_t received() const { return progress ? progress->load(std::memory_order_relaxed) : 0; }
};

}  // namespace zorl::update::updater
