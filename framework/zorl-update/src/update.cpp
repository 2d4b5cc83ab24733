#include "zorl/update/update.hpp"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "space.hpp"
#include "zorl/product/crash.hpp"

namespace zorl::update {

namespace {

// Filled once and never emptied, so a reader that finds it set needs no lock.
std::atomic<const Config*> installed_record{nullptr};

}  // namespace

void install(const Config& record) {
  const Config* expected = nullptr;
  if (installed_record.compare_exchange_strong(expected, &record, std::memory_order_acq_rel)) return;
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
  return *record;
}

bool can_install_itself() { return cfg().installs_itself(); }

namespace {

std::optional<std::uint32_t> version_part(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  for (const char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// Pieces of a loose version; a piece that is not all digits, or does not fit, counts 0.
std::vector<std::uint64_t> loose_pieces(std::string_view text) {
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

bool newer(std::string_view a, std::string_view b) {
  const auto va = version(a);
  const auto vb = version(b);
  return va && vb && *va > *vb;
}

bool newer_loose(std::string_view a, std::string_view b) {
  const auto pa = loose_pieces(a);
  const auto pb = loose_pieces(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const std::uint64_t x = i < pa.size() ? pa[i] : 0;
    const std::uint64_t y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace zorl::update
