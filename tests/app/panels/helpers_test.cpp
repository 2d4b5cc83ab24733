// The panels' shared pieces: counts with separators, and the kind icon lettering and
// hand-placed stitches show by their glyphs whatever their stitch style.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "design/design.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"

namespace tavelo::app::panels {
namespace {

TEST(PanelHelpers, CountsTakeACommaBeforeEveryThirdDigit) {
  const struct {
    std::uint64_t count;
    std::string text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {1234567, "1,234,567"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_thousands(c.count), c.text) << c.count;
}

// The icon set's character for an icon name.
std::string glyph_of(std::string_view name) {
  const auto resolved = ui::kit::look::ICONS.resolve(name);
  // Stays empty if the name doesn't resolve to a glyph, and the table below reads an empty string
  // as a painted icon.
  std::string out;
  if (const auto* g = std::get_if<zorl::look::icons::Glyph>(&resolved.icon)) zorl::core::utf8::append(out, g->ch);
  return out;
}

TEST(PanelHelpers, LetteringAndHandStitchesShowTheirGlyphsWhateverTheirStyle) {
  using design::params::Style;
  props_panel_test::Panel panel;
  design::Design& d = panel.app().front.design;
  const struct {
    ObjectId id;
    std::string glyph;  // empty: the stitch style's painted icon, no text
  } cases[] = {
      {d.add(design::Text{}, Style::Satin, ThreadIndex{0}), glyph_of("text")},
      {d.add(design::Stitches{}, Style::Tatami, ThreadIndex{0}), glyph_of("needle")},
      {d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({10, 0})}, false}, Style::Satin,
             ThreadIndex{0}),
       ""},
  };
  for (const auto& c : cases) {
    // The drawer keeps this reference while the frame is drawn. It holds because the objects were
    // all added while the table was built, before the loop.
    const design::EmbObject& object = *d.get(c.id);
    panel.drawer = [&object](zorl::gui::Region& ui, App&) {
      const zorl::gui::Rect rect{{10, 10}, {30, 30}};
      kind_icon(ui.ctx(), ui.painter(), rect, object, {200, 0, 0, 255});
    };
    // Collects the text of the whole frame, so a stray label beside the icon would fail the
    // comparison too.
    std::vector<std::string> texts;
    std::size_t shapes = 0;
    for (const zorl::gui::ClippedShape& s : panel.frame().shapes) {
      ++shapes;
      // A text shape may carry no galley, so that is checked before its text is read.
      if (const auto* t = std::get_if<zorl::gui::shape::Text>(&s.shape); t != nullptr && t->galley) {
        texts.push_back(t->galley->text);
      }
    }
    if (c.glyph.empty()) {
      EXPECT_TRUE(texts.empty());
      // Without this, an icon that drew nothing at all would also pass as having no text.
      EXPECT_GT(shapes, 0u);
    } else {
      // Exactly one text is allowed, and it must be the glyph: the Satin style of the lettering
      // and the Tatami of the hand stitches must not show through.
      EXPECT_EQ(texts, std::vector<std::string>{c.glyph});
    }
  }
}

}  // namespace
}  // namespace tavelo::app::panels
