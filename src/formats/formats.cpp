#include "formats/formats.hpp"

#include <array>
#include <string>

#include "formats/dst.hpp"
#include "formats/exp.hpp"
#include "formats/jef.hpp"
#include "formats/pec.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::formats {

namespace {

using stitch::plan::Colour;
using stitch::plan::Rgb;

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

Result<Bytes> write(Format format, const Pattern& pattern, std::string_view label_text, const WriteOptions& options) {
  // Every encoder fits the moves to its own record limit itself. Without stops and
  // surplus colour entries the conversion would change nothing: skip the copy.
  const std::size_t changes = pattern.count(Cmd::ColorChange);
  const std::size_t stops = pattern.count(Cmd::Stop);
  std::optional<Pattern> converted;
  if (stops > 0 || pattern.colours.size() > changes + 1 || pattern.threads.size() > changes + 1) {
    converted = pattern.stops_as_color_changes();
  }
  // A colour table shorter than the blocks would make a PEC announce fewer colours than
  // it has icons, and a JEF with too few codes crashes other readers: the missing entries
  // get the default colours a reader gives the blocks its file does not name.
  const std::size_t blocks = changes + stops + 1;
  if ((converted ? converted->colours.size() : pattern.colours.size()) < blocks) {
    if (!converted) converted = pattern;
    complete_colours(*converted, 0);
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
