#include "formats/formats.hpp"

#include <array>
#include <span>
#include <string>
#include <unordered_map>

#include "formats/dst.hpp"
#include "formats/exp.hpp"
#include "formats/jef.hpp"
#include "formats/pec.hpp"
#include "formats/svg_drawing.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::formats {

namespace {

using pattern::Colour;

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

namespace {

// Appends the fallback entries for blocks `colours` does not name, up to `blocks`.
void complete(std::vector<Colour>& colours, std::size_t blocks, std::size_t first_colour) {
  if (colours.size() < blocks) colours.reserve(blocks);
  while (colours.size() < blocks) {
    const std::size_t k = colours.size() + first_colour;
    colours.push_back(Colour{fallback_colours[k % fallback_colours.size()], "Color " + std::to_string(k + 1)});
  }
}

// Completes the colours of a file that names each block's thread: a block on a thread
// an earlier block sews with takes that block's colour, and every other one the next
// default colour. Gives the count of default colours made.
std::size_t complete_by_thread(std::vector<Colour>& colours, std::span<const std::size_t> threads,
                               std::size_t first_colour) {
  std::unordered_map<std::size_t, std::size_t> first_block;  // thread -> its first block
  std::size_t made = 0;
  colours.reserve(threads.size());
  for (std::size_t b = 0; b < threads.size(); ++b) {
    const auto [at, fresh] = first_block.try_emplace(threads[b], b);
    if (b < colours.size()) continue;
    if (!fresh) {
      colours.push_back(Colour(colours[at->second]));
      continue;
    }
    const std::size_t k = made++ + first_colour;
    colours.push_back(Colour{fallback_colours[k % fallback_colours.size()], "Color " + std::to_string(k + 1)});
  }
  return made;
}

// The colours of the working copy: one per colour block, where a stop opens a block
// sewn with the thread before it, and a table shorter than the blocks completed with
// the default colours a reader gives the blocks its file does not name (else a PEC
// announces fewer colours than it has icons, and a JEF with too few codes crashes other
// readers).
std::vector<Colour> block_colours(const Pattern& pattern, std::size_t blocks) {
  std::vector<Colour> out;
  out.reserve(blocks);
  const auto& colours = pattern.colours;
  if (!colours.empty()) out.push_back(colours[0]);
  std::size_t block = 0;
  for (const auto& s : pattern.stitches) {
    if (s.cmd == Cmd::Stop) {
      if (block < colours.size()) out.push_back(colours[block]);
    } else if (s.cmd == Cmd::ColorChange) {
      ++block;
      if (block < colours.size()) out.push_back(colours[block]);
    }
  }
  complete(out, blocks, 0);
  return out;
}

std::int32_t limit_of(Format format) {
  switch (format) {
    case Format::Dst: return dst_limit;
    case Format::Dsb: return dsb_limit;
    case Format::Exp: return exp_limit;
    case Format::Jef: return jef_limit;
    case Format::Pes:
    case Format::Pec:
    case Format::Svg: break;
  }
  return pec_limit;
}

}  // namespace

Result<Bytes> write(Format format, const Pattern& pattern, std::string_view label_text, const WriteOptions& options) {
  if (format == Format::Svg) {
    // The drawing needs no move splitting and no completed colour table: a block
    // without a colour is drawn black.
    const std::string svg = write_svg(pattern.stops_as_color_changes());
    return Bytes(svg.begin(), svg.end());
  }
  // The working copy turns every stop into a colour change; the encoders take a Stop
  // exactly as a ColorChange, so only its colour list is built, and only when the
  // pattern's own list does not already hold one colour per block.
  Encoding e = encoding_of(pattern, limit_of(format));
  const std::size_t blocks = e.fitted.count(Cmd::ColorChange) + e.fitted.count(Cmd::Stop) + 1;
  std::vector<Colour> colours;
  if (e.fitted.count(Cmd::Stop) > 0 || pattern.colours.size() != blocks) {
    colours = block_colours(pattern, blocks);
    e.colours = colours;
  }
  switch (format) {
    case Format::Dst: return dst::write(e, label_text, options.tc);
    case Format::Dsb: return dsb::write(e, label_text, options.needles);
    case Format::Exp: return exp::write(e);
    case Format::Pes: return pec::write_pes(e, label_text);
    case Format::Pec: return pec::write_pec_file(e, label_text);
    case Format::Jef: return jef::write(e, options.clock ? options.clock() : std::chrono::system_clock::now());
    case Format::Svg: break;  // written above
  }
  return Bytes{};
}

std::size_t complete_colours(Pattern& pattern, std::size_t first_colour) {
  const std::size_t had = pattern.colours.size();
  complete(pattern.colours, pattern.count(Cmd::ColorChange) + 1, first_colour);
  return pattern.colours.size() - had;
}

Result<ReadResult> read_from(Format format, std::span<const std::uint8_t> bytes, std::size_t first_colour) {
  Result<Decoded> decoded = fail_with("SVG import is not supported");
  switch (format) {
    case Format::Dst: decoded = dst::decode(bytes); break;
    case Format::Dsb: decoded = dsb::decode(bytes); break;
    case Format::Exp: decoded = exp::decode(bytes); break;
    case Format::Pes: decoded = pec::decode_pes(bytes); break;
    case Format::Pec: decoded = pec::decode_pec_file(bytes); break;
    case Format::Jef: decoded = jef::decode(bytes); break;
    case Format::Svg: break;
  }
  if (!decoded) return std::unexpected(decoded.error());
  ReadResult out{std::move(decoded->pattern), 0};
  // The decoder counted the colour changes: completing the table needs no walk.
  const std::size_t had = out.pattern.colours.size();
  const std::size_t blocks = decoded->changes + 1;
  if (out.pattern.threads.size() == blocks) {
    out.added = complete_by_thread(out.pattern.colours, out.pattern.threads, first_colour);
  } else {
    complete(out.pattern.colours, blocks, first_colour);
    out.added = out.pattern.colours.size() - had;
  }
  return out;
}

Result<Pattern> read(Format format, std::span<const std::uint8_t> bytes) {
  auto r = read_from(format, bytes, 0);
  if (!r) return std::unexpected(r.error());
  return std::move(r->pattern);
}

}  // namespace tavelo::formats
