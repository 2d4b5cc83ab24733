#include "zorl/update/fetch.hpp"

#include <nlohmann/json.hpp>

namespace zorl::update::fetch {

namespace {
core::Error not_yet() { return core::Error("the network source isn't built yet"); }
}  // namespace

std::vector<std::string> server_bases() { return {}; }
Agent http_agent(std::chrono::nanoseconds limit) {
  Agent agent;
  agent.overall_limit = limit;
  return agent;
}
Agent stall_agent() { return {}; }
Agent with_system_tls(Agent settings) {
  settings.system_tls = true;
  return settings;
}

Https::Https(std::vector<std::string> bases, Agent feed_agent, Agent download_agent, bool resumable)
    : bases_(std::move(bases)),
      feed_agent_(std::move(feed_agent)),
      download_agent_(std::move(download_agent)),
      resumable_(resumable) {}
Https Https::create() { return with_bases(server_bases()); }
Https Https::with_bases(std::vector<std::string> bases) {
  return Https(std::move(bases), http_agent(std::chrono::seconds(20)), http_agent(std::chrono::seconds(900)), false);
}
core::Result<core::json::Value> Https::feed(std::string_view, std::string_view) const {
  return std::unexpected(not_yet());
}
core::Status Https::download(std::string_view, const std::filesystem::path&, std::uint64_t, std::atomic<std::uint64_t>&,
                             const std::atomic<bool>&) const {
  return std::unexpected(not_yet());
}
std::optional<std::string> Https::legacy(std::string_view) const { return std::nullopt; }

core::Result<core::json::Value> Nowhere::feed(std::string_view, std::string_view) const {
  return std::unexpected(not_yet());
}
core::Status Nowhere::download(std::string_view, const std::filesystem::path&, std::uint64_t,
                               std::atomic<std::uint64_t>&, const std::atomic<bool>&) const {
  return std::unexpected(not_yet());
}
std::optional<std::string> Nowhere::legacy(std::string_view) const { return std::nullopt; }

std::string Fail::words() const { return "not built yet"; }

std::expected<void, Fail> get_resuming(const Agent&, std::string_view, const std::filesystem::path&, std::uint64_t,
                                       const std::atomic<bool>&, const Progress&) {
  return std::unexpected(Fail{fail::Network{"not built yet"}});
}
core::Status check_sized(const std::filesystem::path&, std::uint64_t, std::string_view) {
  return std::unexpected(not_yet());
}
core::Result<std::string> sha256_file(const std::filesystem::path&) { return std::unexpected(not_yet()); }
void prune_in(const std::filesystem::path&, std::string_view) {}
core::Result<std::filesystem::path> fetch_and_stage(const Config&, const Source&, const manifest::Manifest&,
                                                    const std::filesystem::path&, std::atomic<std::uint64_t>&,
                                                    const std::atomic<bool>&) {
  return std::unexpected(not_yet());
}

}  // namespace zorl::update::fetch
