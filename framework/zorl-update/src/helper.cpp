#include "zorl/update/helper.hpp"

namespace zorl::update::helper {

namespace {
std::unexpected<core::Error> not_built() { return core::fail_with("This isn't built yet."); }
}  // namespace

std::vector<std::string> Apply::args() const { return {}; }
core::Status Command::start() const { return not_built(); }
std::optional<std::filesystem::path> running_bundle() { return std::nullopt; }
std::optional<std::filesystem::path> bundle_of(const std::filesystem::path&) { return std::nullopt; }
core::Status can_replace(const std::filesystem::path&) { return not_built(); }
core::Status launch_helper(const Apply&) { return not_built(); }
Command swap_command(std::uint32_t, const std::filesystem::path&, const std::filesystem::path&,
                     const std::filesystem::path&, const std::filesystem::path&, const std::optional<StartedWait>&,
                     std::span<const EnvPair>) {
  return {};
}
std::vector<EnvPair> relaunch_env() { return {}; }
std::string script_safe(std::string_view) { return {}; }
std::filesystem::path trash_dir() { return {}; }
std::filesystem::path pending_path(const std::filesystem::path&) { return {}; }
core::Status write_pending(const std::filesystem::path&, const Pending&) { return not_built(); }
std::optional<Pending> read_pending(const std::filesystem::path&) { return std::nullopt; }
void forget_pending(const std::filesystem::path&, std::string_view) {}
std::filesystem::path install_log(const std::filesystem::path&, std::string_view) { return {}; }
std::filesystem::path install_log_in_folder(const std::filesystem::path&, std::string_view) { return {}; }
std::filesystem::path started_marker(const std::filesystem::path&, std::string_view) { return {}; }
void note_started() {}
core::Status note_started_in(const std::filesystem::path&, std::string_view) { return not_built(); }

}  // namespace zorl::update::helper
