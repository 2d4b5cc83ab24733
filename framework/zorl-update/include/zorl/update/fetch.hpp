// The updater's only way to the network and its only writer of downloaded release files:
// the source the updater asks for its feed and its downloads, the HTTPS source over the
// update service, the offline source, resumed downloads and the staging of a release.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/core/json.hpp"
#include "zorl/update/manifest.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update::fetch {

// The updater's network interface. The updater's check and download threads call one
// source at once, so every implementation is safe to use from several threads.
class Source {
 public:
  virtual ~Source() = default;

  // The parsed feed document for this channel and platform, or why there is none.
  virtual core::Result<core::json::Value> feed(std::string_view channel, std::string_view platform) const = 0;

  // Downloads `address` to `destination`, expecting `size` bytes; `progress` shows the
  // bytes so far and `cancel`, set by another thread, stops the download before its next
  // block.
  virtual core::Status download(std::string_view address, const std::filesystem::path& destination, std::uint64_t size,
                                std::atomic<std::uint64_t>& progress, const std::atomic<bool>& cancel) const = 0;

  // The text at a legacy feed's address, or none on any failure.
  virtual std::optional<std::string> legacy(std::string_view address) const = 0;
};

// Connections an agent keeps open between calls; shared by the agent's copies and safe to
// use from several threads.
struct Pool;

// The settings of one HTTP client. Copies share their connection pool.
struct Agent {
  // Time to open a connection.
  std::chrono::nanoseconds connect_limit{0};
  // The whole call, from the request to the body's end; none for no limit.
  std::optional<std::chrono::nanoseconds> overall_limit;
  // From the request to the end of the response head; none for no limit.
  std::optional<std::chrono::nanoseconds> head_limit;
  // From the end of the head to the end of the body; none for no limit.
  std::optional<std::chrono::nanoseconds> body_limit;
  // The client's default is to turn an HTTP error status into a failure; the update
  // service's agents take every status as an ordinary response.
  bool statuses_as_failures = true;
  std::string user_agent;
  // Whether the operating system's own TLS is chosen. On Linux that is OpenSSL with the
  // system's certificate store; certificates are always checked.
  bool system_tls = false;
  // One more certificate authority to trust besides the system's, as a PEM file. Tests
  // hand their local authority in here; nothing turns the checks off.
  std::filesystem::path extra_ca;
  std::shared_ptr<Pool> pool;
};

// The ordered service base addresses: the override variable's value without its
// trailing "/" when it is set and not blank, else the service settings' list.
std::vector<std::string> server_bases();

// The update service's agent with an overall limit on each call: the service settings'
// connect limit, statuses as responses, the user agent "{name}/{version} (Linux)" and the
// system's TLS.
Agent http_agent(std::chrono::nanoseconds limit);

// The agent of resumable downloads: 20 s to connect, 30 s for the response head, 1800 s
// for the body and no overall limit; statuses as responses, the user agent
// "{name} (Linux)" and the system's TLS.
Agent stall_agent();

// The same settings with the operating system's TLS chosen.
Agent with_system_tls(Agent settings);

// The HTTPS source over the update service.
class Https final : public Source {
 public:
  // The feed agent, the download agent and the resumable flag are given as they are, so
  // a caller (and a test with its own authority and limits) can choose them.
  Https(std::vector<std::string> bases, Agent feed_agent, Agent download_agent, bool resumable);

  // `with_bases(server_bases())`.
  static Https create();
  // The feed agent `http_agent(20 s)`; the installed configuration's `resume` flag picks
  // the download agent: `stall_agent()` when on, else `http_agent(900 s)`.
  static Https with_bases(std::vector<std::string> bases);

  core::Result<core::json::Value> feed(std::string_view channel, std::string_view platform) const override;
  core::Status download(std::string_view address, const std::filesystem::path& destination, std::uint64_t size,
                        std::atomic<std::uint64_t>& progress, const std::atomic<bool>& cancel) const override;
  std::optional<std::string> legacy(std::string_view address) const override;

  const std::vector<std::string>& bases() const { return bases_; }
  const Agent& feed_agent() const { return feed_agent_; }
  const Agent& download_agent() const { return download_agent_; }
  bool resumable() const { return resumable_; }

 private:
  std::vector<std::string> bases_;
  Agent feed_agent_;
  Agent download_agent_;
  bool resumable_ = false;
};

// The source of a copy that never goes online: the feed and downloads fail with
// "this copy of {name} doesn't go online", and legacy feeds give nothing.
class Nowhere final : public Source {
 public:
  core::Result<core::json::Value> feed(std::string_view channel, std::string_view platform) const override;
  core::Status download(std::string_view address, const std::filesystem::path& destination, std::uint64_t size,
                        std::atomic<std::uint64_t>& progress, const std::atomic<bool>& cancel) const override;
  std::optional<std::string> legacy(std::string_view address) const override;
};

// Why a resumed download failed.
namespace fail {
struct Network {
  std::string text;  // the HTTP client's failure text
  friend bool operator==(const Network&, const Network&) = default;
};
struct Status {
  long code = 0;
  friend bool operator==(const Status&, const Status&) = default;
};
struct RangeRefused {
  friend bool operator==(const RangeRefused&, const RangeRefused&) = default;
};
struct File {
  std::string text;  // the file system's text on opening the file
  friend bool operator==(const File&, const File&) = default;
};
struct TooBig {
  friend bool operator==(const TooBig&, const TooBig&) = default;
};
struct Write {
  std::string text;  // the file system's text on writing
  friend bool operator==(const Write&, const Write&) = default;
};
struct Short {
  std::uint64_t received = 0;
  std::uint64_t expected = 0;
  friend bool operator==(const Short&, const Short&) = default;
};
struct Cancelled {
  friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
}  // namespace fail

struct Fail {
  std::variant<fail::Network, fail::Status, fail::RangeRefused, fail::File, fail::TooBig, fail::Write, fail::Short,
               fail::Cancelled>
      kind;
  friend bool operator==(const Fail&, const Fail&) = default;

  // The failure text shown to the person.
  std::string words() const;
};

// Called with the running total of bytes in the file after each block.
using Progress = std::function<void(std::uint64_t total)>;

// Downloads `address` into `destination`, carrying on from a partial file there with an
// open-ended Range request; the partial file stays for the next attempt unless the server
// refused its range or the file grew past `size`.
std::expected<void, Fail> get_resuming(const Agent& agent, std::string_view address,
                                       const std::filesystem::path& destination, std::uint64_t size,
                                       const std::atomic<bool>& cancel, const Progress& progress);

// Whether the file is `size` bytes long and its SHA-256 is exactly `sha256`.
core::Status check_sized(const std::filesystem::path& path, std::uint64_t size, std::string_view sha256);

// The file's SHA-256 as 64 lowercase hexadecimal digits.
core::Result<std::string> sha256_file(const std::filesystem::path& path);

// Removes every folder in `folder` (a link to a folder counts as one, and only the link
// goes) except `keep` and "packs". Files stay. Best effort: nothing is reported.
void prune_in(const std::filesystem::path& folder, std::string_view keep);

// Downloads the release into `folder`, checks its size and checksum and gives the staged
// file's path; a release already staged there and intact is given without a download.
core::Result<std::filesystem::path> fetch_and_stage(const Config& config, const Source& source,
                                                    const manifest::Manifest& release,
                                                    const std::filesystem::path& folder,
                                                    std::atomic<std::uint64_t>& progress,
                                                    const std::atomic<bool>& cancel);

}  // namespace zorl::update::fetch
