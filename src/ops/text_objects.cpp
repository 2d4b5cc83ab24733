#include "ops/text_objects.hpp"

#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "ops/ring_nodes.hpp"
#include "ops/curves.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::ops {

using design::EmbObject;

namespace {

// Why a layout gave no letters, naming the font when it is the font that is missing.
Error no_letters(const design::Lettering& lettering, lettering::FontCache& fonts) {
  const design::FontRef ref = design::font_reference(lettering.font);
  bool available = true;
  if (ref.kind == design::FontRef::Kind::Stitched) available = fonts.stitch_font(ref.name) != nullptr;
  if (ref.kind == design::FontRef::Kind::File) available = fonts.bytes(ref.name).has_value();
  if (!available) {
    return Error(fmt::format("The font \"{}\" is missing, so the lettering stays as it is.", ref.name));
  }
  return Error("This lettering has no letters to turn into shapes.");
}

}  // namespace

Result<std::vector<ObjectId>> text_to_objects(design::Design& design, ObjectId id, lettering::FontCache& fonts) {
  const auto at = design.index_of(id);
  if (!at) return fail_with("Nothing selected.");
  const auto* text = std::get_if<design::Text>(&design.objects[*at].shape);
  if (text == nullptr) return fail_with("Select lettering first.");

  // Laid out before anything is removed: without letters the person's lettering would
  // vanish, with only undo to bring it back.
  const std::vector<lettering::Glyph> glyphs = fonts.layout_text(text->lettering());
  if (glyphs.empty()) return std::unexpected(no_letters(text->lettering(), fonts));

  EmbObject removed = std::move(design.objects[*at]);
  design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(*at));
  const std::uint64_t group = detail::take_id(design).value;

  std::vector<ObjectId> ids;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const lettering::Glyph& glyph = glyphs[k];
    EmbObject o = removed.clone();
    o.id = detail::take_id(design);
    std::string letter;
    zorl::core::utf8::append(letter, glyph.ch);
    o.name = fmt::format("{} '{}'", removed.name, letter);
    o.group = group;
    if (glyph.stitches) {
      o.shape = design::Stitches{*glyph.stitches};
    } else {
      NodeRings rings = glyph.nodes ? *glyph.nodes : refit(glyph.outline);
      if (detail::line_style(o.style)) {
        // An outline stitch sews one line, so a letter's counters are dropped.
        design::Path path;
        path.closed = true;
        if (!rings.empty()) path.nodes = std::move(rings.front());
        o.shape = std::move(path);
      } else {
        o.shape = design::Area{std::move(rings)};
      }
    }
    o.invalidate();
    ids.push_back(o.id);
    design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(*at + k), std::move(o));
  }
  return ids;
}

}  // namespace tavelo::ops
