#include "formats/codec/codec.hpp"

#include <algorithm>

#include "zorl/core/numeric.hpp"

namespace tavelo::formats {

namespace {

using stitch::plan::Stitch;

// round(d * i / n), halves away from zero, exact; |d| < 2^33 and n < 2^27 keep it in range.
std::int64_t scaled(std::int64_t d, std::int64_t i, std::int64_t n) {
  const std::int64_t p = d * i;
  const std::int64_t q = (2 * (p < 0 ? -p : p) + n) / (2 * n);
  return p < 0 ? -q : q;
}

std::int64_t steps_for(std::int64_t dx, std::int64_t dy, std::int64_t limit) {
  const std::int64_t m = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  return std::max<std::int64_t>((m + limit - 1) / limit, 1);
}

bool moves_freely(Cmd cmd) { return cmd == Cmd::Stitch || cmd == Cmd::Jump; }

}  // namespace

std::int32_t saturate32(std::int64_t v) noexcept {
  // Every caller's value is a sum of a few 32-bit numbers, far inside the 2^53 that a
  // double holds exactly.
  return zorl::core::saturate_cast<std::int32_t>(static_cast<double>(v));
}

std::string filter_label(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) out.push_back(c);
  }
  return out;
}

std::vector<Delta> deltas(std::span<const Stitch> stitches) {
  std::vector<Delta> out;
  out.reserve(stitches.size());
  each_delta(stitches, [&](const Delta& d) { out.push_back(d); });
  return out;
}

std::optional<Pattern> fit_moves(const Pattern& pattern, std::int32_t limit) {
  const std::int64_t lim = std::max<std::int32_t>(limit, 1);
  const auto& in = pattern.stitches;
  auto needs_work = [&](std::int64_t dx, std::int64_t dy, Cmd cmd) {
    if (moves_freely(cmd)) return dx > lim || dx < -lim || dy > lim || dy < -lim;
    return dx != 0 || dy != 0;
  };
  bool any = false;
  {
    std::int64_t px = 0, py = 0;
    for (const Stitch& s : in) {
      if (needs_work(s.x - px, s.y - py, s.cmd)) {
        any = true;
        break;
      }
      px = s.x;
      py = s.y;
    }
  }
  if (!any) return std::nullopt;

  Pattern out;
  out.colours = pattern.colours;
  out.threads = pattern.threads;
  out.stitches.reserve(in.size());
  const bool with_metas = !pattern.metas.empty();
  std::vector<std::size_t> moved_to(in.size());  // new index of every old record
  std::int64_t px = 0, py = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Stitch& s = in[i];
    const std::int64_t dx = s.x - px;
    const std::int64_t dy = s.y - py;
    if (needs_work(dx, dy, s.cmd)) {
      // A long stitch becomes shorter stitches along the same line rather than jumps:
      // machines reading DST cut the thread on the third jump in a row.
      const std::int64_t n = steps_for(dx, dy, lim);
      const Cmd step = moves_freely(s.cmd) ? s.cmd : Cmd::Jump;
      const std::int64_t last = moves_freely(s.cmd) ? n - 1 : n;
      for (std::int64_t k = 1; k <= last; ++k) {
        out.stitches.push_back({saturate32(px + scaled(dx, k, n)), saturate32(py + scaled(dy, k, n)), step});
      }
    }
    out.stitches.push_back(s);
    if (with_metas) {
      const stitch::plan::Meta meta = i < pattern.metas.size() ? pattern.metas[i] : stitch::plan::Meta{};
      out.metas.resize(out.stitches.size(), meta);
    }
    moved_to[i] = out.stitches.size() - 1;
    px = s.x;
    py = s.y;
  }
  for (const auto& note : pattern.pause_notes) {
    out.pause_notes.push_back({note.index < moved_to.size() ? moved_to[note.index] : note.index, note.text});
  }
  return out;
}

void Reader::push(std::int32_t dx, std::int32_t dy, Cmd cmd) {
  x = saturate32(std::int64_t{x} + dx);
  y = saturate32(std::int64_t{y} + dy);
  pattern.stitches.push_back({x, y, cmd});
}

Pattern Reader::finish() && {
  if (pattern.stitches.empty() || pattern.stitches.back().cmd != Cmd::End) pattern.stitches.push_back({x, y, Cmd::End});
  return std::move(pattern);
}

}  // namespace tavelo::formats
