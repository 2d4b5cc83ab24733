#include "formats/formats.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "formats/dst.hpp"
#include "formats/exp.hpp"
#include "formats/jef.hpp"
#include "formats/pec.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::formats {

namespace {

using stitch::plan::Colour;
using stitch::plan::Rgb;
using stitch::plan::Stitch;

struct FormatRow {
  Format format;
  std::string_view ext;
  std::string_view label;
};

constexpr std::array<FormatRow, 7> format_rows{{
    {Format::Dst, "dst", "Tajima DST (Poolin EOX/EOC, most commercial machines)"},
    {Format::Dsb, "dsb", "Barudan DSB (Poolin EOX; untested on hardware)"},
    {Format::Pes, "pes", "Brother / Babylock / Deco PES"},
    {Format::Pec, "pec", "Brother PEC"},
    {Format::Exp, "exp", "Melco / Bernina EXP"},
    {Format::Jef, "jef", "Janome / Elna JEF"},
    {Format::Svg, "svg", "SVG preview image"},
}};

const FormatRow& row_of(Format format) {
  const auto i = static_cast<std::size_t>(format);
  return format_rows[i < format_rows.size() ? i : 0];
}

constexpr std::array<Rgb, 6> fallback_colours{{
    {20, 20, 20}, {200, 30, 40}, {30, 90, 200}, {240, 180, 20}, {40, 150, 60}, {140, 60, 160}}};

std::int32_t saturate32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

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

std::optional<Format> from_ext(std::string_view ext) {
  if (ext.size() != 3) return std::nullopt;
  const std::string folded = zorl::core::ascii_lower(ext);
  for (const FormatRow& row : format_rows) {
    if (row.ext == folded) return row.format;
  }
  return std::nullopt;
}

std::string_view ext(Format format) { return row_of(format).ext; }

std::string_view label(Format format) { return row_of(format).label; }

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

Result<Bytes> write(Format format, const Pattern& pattern, std::string_view label_text, const WriteOptions& options) {
  // Every encoder fits the moves to its own record limit itself. Without stops and
  // surplus colour entries the conversion would change nothing: skip the copy.
  const std::size_t blocks = pattern.count(Cmd::ColorChange) + 1;
  std::optional<Pattern> converted;
  if (pattern.count(Cmd::Stop) > 0 || pattern.colours.size() > blocks || pattern.threads.size() > blocks) {
    converted = pattern.stops_as_color_changes();
  }
  const Pattern& work = converted ? *converted : pattern;
  switch (format) {
    case Format::Dst: return dst::write(work, label_text, options.tc);
    case Format::Dsb: return dsb::write(work, label_text, options.needles);
    case Format::Exp: return exp::write(work);
    case Format::Pes: return pec::write_pes(work, label_text);
    case Format::Pec: return pec::write_pec_file(work, label_text);
    case Format::Jef:
      return jef::write(work, options.clock ? options.clock() : std::chrono::system_clock::now());
    case Format::Svg: break;
  }
  return fail_with("SVG stitch drawings cannot be written yet");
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

std::size_t complete_colours(Pattern& pattern, std::size_t first_colour) {
  const std::size_t blocks = pattern.count(Cmd::ColorChange) + 1;
  const std::size_t had = pattern.colours.size();
  while (pattern.colours.size() < blocks) {
    const std::size_t k = pattern.colours.size() + first_colour;
    pattern.colours.push_back(Colour{fallback_colours[k % fallback_colours.size()], "Color " + std::to_string(k + 1)});
  }
  return pattern.colours.size() - had;
}

Result<ReadResult> read_from(Format format, std::span<const std::uint8_t> bytes, std::size_t first_colour) {
  Result<Pattern> decoded = fail_with("SVG import is not supported");
  switch (format) {
    case Format::Dst: decoded = dst::read(bytes); break;
    case Format::Dsb: decoded = dsb::read(bytes); break;
    case Format::Exp: decoded = exp::read(bytes); break;
    case Format::Pes: decoded = pec::read_pes(bytes); break;
    case Format::Pec: decoded = pec::read_pec_file(bytes); break;
    case Format::Jef: decoded = jef::read(bytes); break;
    case Format::Svg: break;
  }
  if (!decoded) return std::unexpected(decoded.error());
  ReadResult out{std::move(*decoded), 0};
  out.added = complete_colours(out.pattern, first_colour);
  return out;
}

Result<Pattern> read(Format format, std::span<const std::uint8_t> bytes) {
  auto r = read_from(format, bytes, 0);
  if (!r) return std::unexpected(r.error());
  return std::move(r->pattern);
}

}  // namespace tavelo::formats
