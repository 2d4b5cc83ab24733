// The options bar in the real window for every tool, with a selection the tool works on
// and without one, in both themes: the whole window and the bar's strip at the top go to
// test-output/options-bar-window/.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../properties/window_scenes.hpp"
#include "app/state/documents/edit_ops.hpp"

namespace props_window_test {
namespace options_bar_window_test {
namespace {

using design::Node;
using design::params::Style;

// A design with one object for each drawing tool, named so the scenes can find them.
design::Design bar_design() {
  design::Design d = design::Design::make_default();
  d.name = "Options bar";
  const auto named = [&d](design::Shape shape, Style style, const char* name) {
    const ObjectId id = d.add(std::move(shape), style, ThreadIndex{1});
    d.get(id)->name = name;
  };
  named(design::Path{{Node::corner({-40, -30}), Node::corner({-10, -35}), Node::corner({0, -20})}, false}, Style::Run,
        "Run 1");
  named(design::Path{{Node::corner({-40, 0}), Node::corner({-5, 5})}, false}, Style::Satin, "Satin 2");
  named(design::Area{{{Node::corner({10, -30}), Node::corner({40, -30}), Node::corner({40, 0}),
                       Node::corner({10, 0})}}},
        Style::Tatami, "Tatami fill 3");
  const design::paths::ShapeSpec star{design::paths::ShapeKind::Star, 6, 5, 0.4, false};
  const ObjectId star_id =
      d.add(design::Area{{design::paths::outline(star, 10, 10, 40, 40)}}, Style::Tatami, ThreadIndex{2});
  d.get(star_id)->name = "Star 4";
  d.get(star_id)->spec = star;
  named(design::Text{design::Lettering::make("Aa", {-30, 30}, 12.0)}, Style::SatinFill, "Lettering 5");
  return d;
}

std::optional<ObjectId> by_name(const App& app, std::string_view name) {
  for (const design::EmbObject& o : app.front.design.objects) {
    if (o.name == name) return o.id;
  }
  return std::nullopt;
}

// The object each tool works on in the "selected" scenes.
const char* subject(Tool tool) {
  switch (tool) {
    case Tool::Run:
    case Tool::Points: return "Run 1";
    case Tool::Satin:
    case Tool::Width:
    case Tool::Stitches: return "Satin 2";
    case Tool::Shape: return "Star 4";
    case Tool::Text: return "Lettering 5";
    default: return "Tatami fill 3";
  }
}

std::vector<Scene> scenes() {
  const Tool tools[] = {Tool::Select, Tool::Points, Tool::Stitches, Tool::Run,  Tool::Satin,   Tool::Width,
                        Tool::Fill,   Tool::Shape,  Tool::Text,     Tool::Angle, Tool::Measure, Tool::Pan};
  std::vector<Scene> out;
  for (const Tool tool : tools) {
    for (const bool selected : {false, true}) {
      std::string name = "bar-" + std::string(tool_name(tool)) + (selected ? "-selected" : "-none");
      out.push_back({std::move(name), [tool, selected](App& app) {
                       app.front.selection.clear();
                       set_tool(app, tool);
                       if (tool == Tool::Measure && selected) {
                         app.front.measure = std::pair<geom::Pt, geom::Pt>{{0, 0}, {10, -10}};
                       } else if (selected) {
                         if (const auto id = by_name(app, subject(tool))) app.front.selection = {*id};
                       }
                     }});
    }
  }
  // Artwork behind the design brings the click-to-stitch switches.
  out.push_back({"bar-Fill-artwork", [](App& app) {
                   app.front.selection.clear();
                   set_tool(app, Tool::Fill);
                   app.front.design.backdrop = design::Backdrop{"art.png", {0, 0}, 80.0, 0.55f, true};
                 }});
  return out;
}

// The top rows of the picture, down to the canvas: the bar's strip.
gui::ColorImage strip_of(const gui::ColorImage& image, std::size_t rows) {
  gui::ColorImage out;
  out.width = image.width;
  out.height = std::min(rows, image.height);
  out.rgba.assign(image.rgba.begin(), image.rgba.begin() + static_cast<std::ptrdiff_t>(out.height * image.width * 4));
  return out;
}

// Pixels of the strip's left part (where the title stands), in its lowest 40 rows (below
// the title bar), that stand well apart from the commonest colour there: the bar's own.
std::size_t inked(const gui::ColorImage& strip) {
  if (strip.height == 0 || strip.width < 300) return 0;
  const std::size_t y0 = strip.height > 40 ? strip.height - 40 : 0;
  const auto at = [&](std::size_t x, std::size_t y) { return (y * strip.width + x) * 4; };
  std::map<std::uint32_t, std::size_t> counts;
  for (std::size_t y = y0; y < strip.height; ++y) {
    for (std::size_t x = 0; x < 300; ++x) {
      const std::size_t i = at(x, y);
      ++counts[(std::uint32_t{strip.rgba[i]} << 16) | (std::uint32_t{strip.rgba[i + 1]} << 8) | strip.rgba[i + 2]];
    }
  }
  const std::uint32_t ground =
      std::ranges::max_element(counts, [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  const int g[3] = {static_cast<int>(ground >> 16), static_cast<int>((ground >> 8) & 0xff),
                    static_cast<int>(ground & 0xff)};
  std::size_t n = 0;
  for (std::size_t y = y0; y < strip.height; ++y) {
    for (std::size_t x = 0; x < 300; ++x) {
      const std::size_t i = at(x, y);
      int d = 0;
      for (std::size_t c = 0; c < 3; ++c) d += std::abs(int{strip.rgba[i + c]} - g[c]);
      if (d > 150) ++n;
    }
  }
  return n;
}

// The bar's pictures of `scenes` in both themes, each with its strip, and the title's
// letters standing out from the bar.
void check_bars(std::string_view name, const std::vector<Scene>& scenes) {
  const std::vector<Shot> shots = run_scenes(name, bar_design(), scenes, "options-bar-window");
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "options-bar-window";
  for (const Shot& s : shots) {
    const std::size_t rows = s.panel.min_y > 0 ? static_cast<std::size_t>(s.panel.min_y) : 0;
    const gui::ColorImage strip = strip_of(s.image, rows);
    const auto out = dir / (s.name + "-strip.png");
    EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(strip.width), static_cast<int>(strip.height), 4,
                             strip.rgba.data(), static_cast<int>(strip.width) * 4),
              0);
    EXPECT_GT(inked(strip), 40u) << s.name;
  }
}

// Two halves of the scenes, each its own window run, so neither waits on the other's frames.
TEST(OptionsBarWindow, SelectToWidthWithAndWithoutASelectionInBothThemes) {
  const std::vector<Scene> all = scenes();
  check_bars("options-bar-a", {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2)});
}

TEST(OptionsBarWindow, FillToPanAndArtworkWithAndWithoutASelectionInBothThemes) {
  const std::vector<Scene> all = scenes();
  check_bars("options-bar-b", {all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end()});
}

}  // namespace
}  // namespace options_bar_window_test
}  // namespace props_window_test
