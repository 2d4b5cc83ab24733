/*
 * Holds the process-wide update configuration and service settings, and answers questions derived
 * from them: bundle name, channel, updates folder, keys and message texts. Startup code must call
 * the install functions before anything reads through cfg() or services(), because both stop with
 * a failure message while their slot is empty. The settings code turns stored JSON into three
 * switches, falling back to the configured defaults. The version functions come in a strict form
 * for releases and a loose one for packs, and the feed reader and the updates-folder sweep order
 * versions by them.
 */
#include "zorl/update/update.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "read.hpp"
#include "space.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/crash.hpp"

namespace zorl::update {

namespace {

// Filled once and never emptied, so a reader that finds it set needs no lock.
std::atomic<const Config*> installed_record{nullptr};
std::atomic<const ServiceSettings*> installed_services{nullptr};

}  // namespace

// Keeps the address of the record, not a copy, so the record has to outlive every later cfg()
// call. The release half of the exchange pairs with the acquire load in cfg(), so a thread that
// sees the pointer also sees the record's contents.
void install(const Config& record) {
  const Config* expected = nullptr;
  if (installed_record.compare_exchange_strong(expected, &record, std::memory_order_acq_rel)) return;
  // A failed exchange has written the pointer already held into `expected`. Installing the same
  // object again is therefore harmless, while a different object is refused even if its contents
  // are equal.
  if (expected == &record) return;
  product::fail(fmt::format("zorl-update: {}'s update config is installed already; {}'s can't replace it",
                            expected->product.name, record.product.name));
}

const Config& cfg() {
  const Config* record = installed_record.load(std::memory_order_acquire);
  if (record == nullptr) {
    product::fail(
        "zorl-update: no update config is installed. The app calls zorl_update::install(&update::CONFIG) at the "
        "start of main(), and its tests through isolate_data_dir()");
  }
  // The dereference relies on product::fail not returning when the slot is empty.
  return *record;
}

bool can_install_itself() { return cfg().installs_itself(); }

void install_services(const ServiceSettings& settings) {
  const ServiceSettings* expected = nullptr;
  if (installed_services.compare_exchange_strong(expected, &settings, std::memory_order_acq_rel)) return;
  if (expected == &settings) return;
  product::fail(fmt::format("zorl-update: {}'s service settings are installed already; {}'s can't replace them",
                            expected->product.name, settings.product.name));
}

const ServiceSettings& services() {
  const ServiceSettings* settings = installed_services.load(std::memory_order_acquire);
  if (settings == nullptr) {
    product::fail(
        "zorl-update: no service settings are installed. The app installs them at the start of main(), before "
        "any window or updater, and its tests through isolate_data_dir()");
  }
  return *settings;
}

std::string Config::app_bundle() const {
  if (bundle) return std::string(*bundle);
  return fmt::format("{}.app", product.name);
}

// The Prefixed kind yields an empty list here, and Defaults adds a channel variable only when
// channel() would read one.
std::vector<std::string> Config::relaunch_names() const {
  std::vector<std::string> names;
  switch (relaunch_vars.kind) {
    case RelaunchVars::Kind::Listed: names.assign(relaunch_vars.names.begin(), relaunch_vars.names.end()); break;
    case RelaunchVars::Kind::Prefixed: break;
    case RelaunchVars::Kind::Defaults:
      names.emplace_back(product.data.override_var);
      names.push_back(product.env_name(server_override_var));
      if (channel_var.kind == ChannelVar::Kind::ProductDefault) names.push_back(product.env_name("UPDATE_CHANNEL"));
      if (channel_var.kind == ChannelVar::Kind::Named) names.emplace_back(channel_var.name);
      break;
  }
  return names;
}

namespace {

// The environment variable's value, when it is set and valid UTF-8.
std::optional<std::string> env_text(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied at once, since the memory getenv points to belongs to the environment and a later
  // change to it may invalidate the pointer.
  std::string text(value);
  if (!core::utf8::valid(text)) return std::nullopt;
  return text;
}

}  // namespace

std::string channel() {
  const Config& record = cfg();
  std::optional<std::string> value;
  switch (record.channel_var.kind) {
    case ChannelVar::Kind::None: break;
    case ChannelVar::Kind::ProductDefault: value = env_text(record.product.env_name("UPDATE_CHANNEL")); break;
    case ChannelVar::Kind::Named: value = env_text(std::string(record.channel_var.name)); break;
  }
  // The match is exact: an unset variable, invalid UTF-8 or "Internal" all give "stable".
  return value && *value == "internal" ? "internal" : "stable";
}

std::filesystem::path updates_dir() {
  const Config& record = cfg();
  return record.product.data_dir_or_temp() / std::filesystem::path(std::string(record.folder));
}

std::vector<Key> owned(std::span<const Key> list) { return {list.begin(), list.end()}; }

std::vector<Key> keys() { return owned(cfg().keys); }

namespace {

std::string_view without_scheme(std::string_view address) {
  const std::size_t scheme = address.find("://");
  return scheme == std::string_view::npos ? address : address.substr(scheme + 3);
}

// Works in one pass from left to right and never searches the text it has just inserted, so it
// ends even when `to` contains `from`. `from` must not be empty, as an empty match would never
// move `start` forward.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(from, start);
    if (at == std::string::npos) break;
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  out.append(text, start);
  text = std::move(out);
}

}  // namespace

std::string site(const Config& record) {
  const std::string_view rest = without_scheme(record.site_address);
  return std::string(rest.substr(0, rest.find('/')));
}

std::string words(const Config& record, std::string_view message) {
  std::string text(message);
  // Each word is filled in turn, so a product name that holds "{site}" is filled too.
  replace_all(text, "{name}", record.product.name);
  replace_all(text, "{site}", site(record));
  // Unlike "{site}", this keeps the path after the host.
  replace_all(text, "{page}", without_scheme(record.site_address));
  return text;
}

Settings Settings::defaults() { return cfg().defaults; }

// Takes either an object with named switches or an array in the order of `fields`. Switches left
// out keep their fallback value, so [false] changes auto_check alone, and unknown object keys are
// ignored.
Settings Settings::parse(std::string_view bytes, Settings fallback) {
  auto parsed = core::json::parse(bytes, core::json::Duplicates::Reject);
  if (!parsed) return fallback;
  // Changes go into a copy, so one value of the wrong type returns the untouched fallback rather
  // than a half-applied mix.
  Settings out = fallback;
  bool* const fields[] = {&out.auto_check, &out.auto_download, &out.install_on_quit};
  constexpr const char* names[] = {"auto_check", "auto_download", "install_on_quit"};
  if (parsed->is_object()) {
    for (std::size_t i = 0; i < 3; ++i) {
      const auto at = parsed->find(names[i]);
      if (at == parsed->end()) continue;
      if (!at->is_boolean()) return fallback;
      *fields[i] = at->get<bool>();
    }
    return out;
  }
  if (parsed->is_array()) {
    // This bound also keeps the index into `fields` within its three entries.
    if (parsed->size() > 3) return fallback;
    for (std::size_t i = 0; i < parsed->size(); ++i) {
      const auto& element = (*parsed)[i];
      if (!element.is_boolean()) return fallback;
      *fields[i] = element.get<bool>();
    }
    return out;
  }
  return fallback;
}

Settings Settings::load(const std::filesystem::path& folder) {
  const Settings fallback = defaults();
  // The file holds three switches; anything past a megabyte is no settings file.
  const auto bytes = detail::read_at_most(folder / "update-settings.json", 1 << 20);
  if (!bytes || !core::utf8::valid(*bytes)) return fallback;
  return parse(*bytes, fallback);
}

namespace {

std::optional<std::uint32_t> version_part(std::string_view part) {
  // One leading plus is accepted, so "+7" reads as 7, while "++7" fails the digit check below.
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  for (const char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // All digits can still be too large: "4294967296" is out of range for 32 bits and gives no
  // value.
  if (ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// Pieces of a loose version; a piece that is not all digits, or does not fit, counts 0.
std::vector<std::uint64_t> loose_pieces(std::string_view text) {
  // "1.2-beta.3" becomes 1, 2, 0, 3. Empty text still yields a single 0, so the list is never
  // empty.
  std::vector<std::uint64_t> pieces;
  while (true) {
    const std::size_t cut = text.find_first_of(".-+");
    const std::string_view piece = text.substr(0, cut);
    std::uint64_t value = 0;
    bool digits = !piece.empty();
    for (const char c : piece) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
      if (ec != std::errc{} || end != piece.data() + piece.size()) value = 0;
    }
    pieces.push_back(value);
    if (cut == std::string_view::npos) return pieces;
    text.remove_prefix(cut + 1);
  }
}

}  // namespace

std::optional<Version> version(std::string_view text) {
  text = detail::trim_space(text);
  std::uint32_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::size_t cut = text.find('.');
    if ((i < 2) == (cut == std::string_view::npos)) return std::nullopt;
    const auto part = version_part(text.substr(0, cut));
    if (!part) return std::nullopt;
    parts[i] = *part;
    text = i < 2 ? text.substr(cut + 1) : std::string_view{};
  }
  return Version{parts[0], parts[1], parts[2]};
}

// False also covers text that is no strict version, so it doesn't prove that `b` is the same or
// later. Updater::tidy clears entries on a false answer.
bool newer(std::string_view a, std::string_view b) {
  const auto va = version(a);
  const auto vb = version(b);
  return va && vb && *va > *vb;
}

bool newer_loose(std::string_view a, std::string_view b) {
  const auto pa = loose_pieces(a);
  const auto pb = loose_pieces(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // The shorter list is padded with zeros, so "1.2" and "1.2.0" tie, as do "1.0-beta" and "1.0",
    // and neither is newer. On such a tie read_packs keeps the pack it met first.
    const std::uint64_t x = i < pa.size() ? pa[i] : 0;
    const std::uint64_t y = i < pb.size() ? pb[i] : 0;
    // Pieces compare as numbers, so "1.10" is newer than "1.9".
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace zorl::update
