// Fuzz target of the readers of what a person types into number, length and colour
// fields: the expression language, plain numbers, the language's answers, the numeric
// edit's partly typed unit test and note, hex colours, and the shortening of shown paths. A crash, hang or
// sanitizer report is a finding, and so is a value where none may be: expr and
// parse_number give only finite numbers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "zorl/ui/color.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/value_focus.hpp"
#include "zorl/ui/widgets.hpp"

namespace expr = zorl::ui::expr;
namespace fields = zorl::ui::fields;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the field's settings; the rest is the entry.
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool minus_is_sign = (mode & 1) != 0;
  const double current = (mode & 2) != 0 ? 20.0 : -3.5;

  if (const auto v = expr::expr(text)) check(std::isfinite(*v));
  if (const auto v = fields::parse_number(text)) check(std::isfinite(*v));
  if (const auto toks = expr::tokens(text, (mode & 4) != 0, 25.4)) {
    expr::Parser parser(*toks);
    (void)parser.sum();
    check(parser.position() <= toks->size());
  }
  static const std::string suffixes[] = {"%", "\u00b0", "\u00d7", "mm\u00b2"};
  (void)expr::read_kind(text, expr::Suffix{suffixes[(mode >> 3) & 3]}, current, minus_is_sign);
  (void)expr::read_kind(text, expr::Scale{(mode & 32) != 0 ? 25.4 : 1.0}, current, minus_is_sign);
  (void)expr::read(text, expr::Length{(mode & 64) != 0}, current, minus_is_sign);

  const expr::Language language;
  (void)language.is_literal(text);
  (void)language.is_unit(text);
  (void)language.unit_is_prefix(text);
  const auto scale = language.unit_scale(text);
  check(scale.factor > 0 && std::isfinite(scale.factor));
  (void)language.length_number(static_cast<double>(size) * 1.7, text, mode);
  (void)language.parse_length_mm(text, (mode & 128) != 0 ? 1 / 25.4 : 0.1);

  namespace value_focus = zorl::ui::value_focus;
  (void)value_focus::ends_in_partial_unit(text, language);
  zorl::gui::Memory records;
  value_focus::EditState state;
  state.typing = true;
  state.language = &language;
  const auto field = zorl::gui::WidgetId::named("field");
  value_focus::note_numeric_edit(records, field, state, text, true);
  value_focus::note_numeric_edit(records, field, state, std::nullopt, false);
  if (const auto* note = records.find_temp<value_focus::NumericEdit>(value_focus::numeric_edit_id())) {
    check(note->text == text);
  }

  // A colour read from hex text writes a text that reads back as itself.
  if (const auto colour = zorl::ui::color::parse_hex(text)) {
    check(zorl::ui::color::parse_hex(zorl::ui::color::hex_text(*colour)) == colour);
  }
  // A shortened path is never longer than asked, but for the lone "…" of a width of 0.
  const std::size_t width = mode & 63u;
  const std::string shown = zorl::ui::widgets::short_path(text, width);
  check(shown.size() <= text.size() || fields::scalar_count(shown) <= std::max<std::size_t>(width, 1));
  return 0;
}
