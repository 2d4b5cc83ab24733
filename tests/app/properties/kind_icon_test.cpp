// The icon of an object's kind, as the header of the one-object view and the sequence
// list paint it: lettering and hand-placed stitches show their own glyphs whatever stitch
// style they carry, every other shape shows its style's icon.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/panels/panels.hpp"
#include "panel_support.hpp"
#include "ui/icons.hpp"
#include "ui/look.hpp"
#include "zorl/look/icons/icons.hpp"

namespace props_panel_test {
namespace {

using design::params::Style;

// Two paintings alike: the same shapes in the same clips, a text by what it lays out
// (each painting lays its glyph out anew).
bool alike(const std::vector<gui::ClippedShape>& a, const std::vector<gui::ClippedShape>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].clip == b[i].clip)) return false;
    const auto* ta = std::get_if<gui::shape::Text>(&a[i].shape);
    const auto* tb = std::get_if<gui::shape::Text>(&b[i].shape);
    if (ta != nullptr && tb != nullptr) {
      if (!(ta->pos == tb->pos && ta->color == tb->color && ta->galley && tb->galley && *ta->galley == *tb->galley)) {
        return false;
      }
    } else if (!(a[i].shape == b[i].shape)) {
      return false;
    }
  }
  return true;
}

class KindIcon : public ::testing::Test {
 protected:
  static constexpr gui::Rect box{{10.0f, 10.0f}, {34.0f, 34.0f}};
  static constexpr gui::Color ink{40, 50, 60, 255};

  // The shapes one painting puts in a frame.
  std::vector<gui::ClippedShape> painted(const std::function<void(gui::Context&, gui::Painter&)>& paint) {
    return panel.driver.frame([&](gui::Region& root) {
                         gui::Painter p = root.painter();
                         paint(root.ctx(), p);
                       })
        .shapes;
  }
  std::vector<gui::ClippedShape> of(const design::EmbObject& object) {
    return painted([&](gui::Context& ctx, gui::Painter& p) { app::panels::kind_icon(ctx, p, box, object, ink); });
  }
  // The glyph at 0.7 of the box's height, centred in it.
  std::vector<gui::ClippedShape> glyph(std::string_view name) {
    return painted([&](gui::Context& ctx, gui::Painter& p) {
      const float side = 0.7f * box.height();
      const gui::Vec2 c = gui::centre_of(box);
      const gui::Rect r{{c.x - side / 2.0f, c.y - side / 2.0f}, {c.x + side / 2.0f, c.y + side / 2.0f}};
      zorl::look::icons::draw(ctx, p, r, ui::kit::look::ICONS.resolve(name).icon, ink);
    });
  }
  // An object of the front design with this shape and style, whether or not the shape takes it.
  const design::EmbObject& made(const design::Shape& shape, Style style) {
    design::Design& d = panel.app().front.design;
    d.objects.clear();
    design::EmbObject& o = *d.get(d.add(shape, Style::Run, ThreadIndex{0}));
    o.style = style;
    return o;
  }
  std::vector<gui::ClippedShape> style_icon(Style style) {
    return painted([&](gui::Context& ctx, gui::Painter& p) { ui::icons::paint_style(ctx, p, box, style, ink); });
  }

  Panel panel;
};

TEST_F(KindIcon, LetteringAndStitchesShowTheirGlyphWhateverTheStyle) {
  design::Stitches stitches;
  stitches.pts = {{{0, 0}, design::ManualCmd::Stitch}, {{5, 0}, design::ManualCmd::Stitch}};
  struct Case {
    std::string name;
    design::Shape shape;
    std::string glyph;
  };
  const std::vector<Case> cases{
      {"lettering", design::Text(design::Lettering::make("Ab", {0, 0}, 10.0)), "text"},
      {"hand-placed stitches", stitches, "needle"},
  };
  for (const Case& c : cases) {
    // The first painting of a glyph meets it before the font has measured its ink.
    (void)glyph(c.glyph);
    const std::vector<gui::ClippedShape> want = glyph(c.glyph);
    ASSERT_FALSE(want.empty()) << c.name;
    for (const Style style : {Style::Run, Style::Satin, Style::SatinFill, Style::Tatami, Style::Applique}) {
      const std::vector<gui::ClippedShape> got = of(made(c.shape, style));
      EXPECT_TRUE(alike(got, want)) << c.name << " as " << static_cast<int>(style);
      EXPECT_FALSE(alike(got, style_icon(style))) << c.name << ": not the style's icon";
    }
  }
}

TEST_F(KindIcon, OtherShapesShowTheirStylesIcon) {
  design::Area square;
  square.rings = {{design::Node::corner({0, 0}), design::Node::corner({10, 0}), design::Node::corner({10, 10})}};
  const design::Path line{{design::Node::corner({0, 0}), design::Node::corner({20, 0})}, false};
  struct Case {
    design::Shape shape;
    Style style;
  };
  const std::vector<Case> cases{{line, Style::Run}, {line, Style::Satin}, {square, Style::Tatami},
                                {square, Style::Applique}};
  for (const Case& c : cases) {
    const std::vector<gui::ClippedShape> got = of(made(c.shape, c.style));
    EXPECT_FALSE(got.empty()) << static_cast<int>(c.style);
    EXPECT_TRUE(alike(got, style_icon(c.style))) << static_cast<int>(c.style);
  }
}

}  // namespace
}  // namespace props_panel_test
