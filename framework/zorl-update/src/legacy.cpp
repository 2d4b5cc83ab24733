#include "zorl/update/legacy.hpp"

namespace zorl::update::legacy {

const UpdateFile* AppRelease::file_for(std::string_view) const { return nullptr; }
std::optional<std::int64_t> AppRelease::released_at() const { return std::nullopt; }
Cache Cache::read(const std::filesystem::path&) { return {}; }
Cache Cache::parse(std::string_view) { return {}; }
std::string Cache::text() const { return {}; }
void Cache::write(const std::filesystem::path&) const {}
FeedUrl feed_url_for(const LegacyConfig& config) { return {std::string(config.url), false}; }
std::optional<std::string> fetch(std::string_view, const Get&) { return std::nullopt; }
std::optional<Feed> verify_feed(std::string_view, std::span<const Key>) { return std::nullopt; }
std::optional<Feed> parse_feed(std::string_view) { return std::nullopt; }
std::optional<Feed> check_with(const std::filesystem::path&, std::string_view, std::span<const Key>, bool, const Get&) {
  return std::nullopt;
}
std::optional<Feed> check_at(const std::filesystem::path&, std::string_view, std::span<const Key>, bool, const Get&,
                             std::int64_t) {
  return std::nullopt;
}
bool allowed_url(std::string_view, std::string_view) { return false; }
manifest::Manifest as_manifest(const AppRelease&, std::string_view, std::string_view) { return {}; }

}  // namespace zorl::update::legacy
