// The lettering card in the real window, in both themes: a lettering selected with the
// card as it opens, on an arc with its letters adjusted, and with its font list open
// (clicked open as a person would, through the window's input).
#include <algorithm>
#include <set>

#include "app/state/properties/properties_lettering.hpp"
#include "window_scenes.hpp"

namespace props_window_test {
namespace {

design::GlyphAdjust adjust(std::uint64_t index) {
  design::GlyphAdjust g;
  g.index = index;
  g.dx = 0.5;
  return g;
}

// The default design's own objects are cleared so that the two letterings sit at indexes 0 and 1,
// which the scenes below use to pick them.
design::Design lettering_design() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.add(design::Text(design::Lettering::make("Tavelo", {-30, 0}, 10.0)), design::params::Style::SatinFill,
        ThreadIndex{0});
  design::Lettering small = design::Lettering::make("small print", {-30, 30}, 5.0);
  d.add(design::Text(std::move(small)), design::params::Style::SatinFill, ThreadIndex{0});
  return d;
}

// Installed fonts the list shows, the same on every machine.
std::vector<std::filesystem::path> fonts() {
  std::vector<std::filesystem::path> out;
  for (const char* name : {"Alegreya", "Bitter Bold", "Cabin", "DejaVu Sans", "Fira Sans", "Lato", "Merriweather",
                           "Noto Serif", "Open Sans", "Roboto Slab", "Source Sans 3", "Ubuntu"}) {
    // Each name becomes a path, so "Open Sans" gives /usr/share/fonts/truetype/Open Sans.ttf, the
    // same string the second scene sets as its font. Nothing here reads the files.
    out.emplace_back(std::string("/usr/share/fonts/truetype/") + name + ".ttf");
  }
  return out;
}

// Like `Scenes`, with one click of the clickable control labelled `click` five frames after the
// scene is set, so the picture shows what the click opened.
class ClickScenes final : public gui::FrameApp {
 public:
  // `shot`, `panel` and `found` belong to the caller and are written through references while the
  // window runs, so they must outlive this object. `panel` is filled only together with `shot`.
  ClickScenes(gui::Context& ctx, design::Design design, std::function<void(App&)> set, std::string click, bool dark,
              std::optional<gui::ColorImage>& shot, Rect& panel, bool& found)
      : inner_(shell::create_window_app(ctx)),
        design_(std::move(design)),
        set_(std::move(set)),
        click_(std::move(click)),
        dark_(dark),
        shot_(shot),
        panel_(panel),
        found_(found) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    // `ui` does the counting, so the hook sees 11 and 12 one after the other: the first sends the
    // press and the second the release, both at the point found in frame 10. When no control was
    // found, `at_` is empty and no click is sent.
    if ((frame_ == 11 || frame_ == 12) && at_) {
      raw.events.emplace_back(gui::event::PointerMoved{*at_});
      raw.events.emplace_back(gui::event::PointerButton{*at_, gui::PointerButton::Primary, frame_ == 11, {}});
    }
    inner_->raw_input_hook(ctx, raw);
  }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<shell::WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    // `design_` is moved out here, which is why this must run on one frame only.
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, dark_ ? zui::look::Appearance::Dark : zui::look::Appearance::Light);
      app.show_in_tab(std::move(design_), std::nullopt, window.host());
      // The control to click is found in the accessibility tree.
      ctx.set_accessibility(true);
    }
    if (frame_ == 6) set_(app);
    // This frame's window.ui comes further down, so the tree read here is from an earlier frame,
    // after the scene was set in frame 6. A node must be clickable as well as carry the label, and
    // the last match wins.
    if (frame_ == 10) {
      for (const gui::AccessNode& n : ctx.last_access_tree().nodes) {
        if (n.label == click_ && n.clickable && n.bounds) at_ = gui::centre_of(*n.bounds);
      }
      found_ = at_.has_value();
    }
    window.ui(root);
    // The release goes in after frame 12, so the opened list has about a dozen frames to settle
    // before the picture.
    if (frame_ == 24) ctx.request_screenshot();
    if (ctx.screenshot() && !shot_) {
      shot_ = *ctx.screenshot();
      // The properties column starts where the canvas ends: a canvas with max_x 900 and a
      // props_width of 300 gives a panel from 900 to 1200.
      panel_ = Rect{app.canvas_rect.max_x, app.canvas_rect.min_y, app.canvas_rect.max_x + app.props_width,
                    app.canvas_rect.max_y};
      ctx.send_viewport(close_);
    }
    // If no picture arrives the run ends here, and the test then fails on its empty `shot` instead
    // of waiting for ever.
    if (frame_ > 80) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  design::Design design_;
  std::function<void(App&)> set_;
  std::string click_;
  bool dark_;
  std::optional<gui::ColorImage>& shot_;
  Rect& panel_;
  bool& found_;
  std::optional<gui::Vec2> at_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// The panel column's pixels hold more than one colour.
bool panel_has_content(const Shot& s) {
  const auto& img = s.image;
  if (img.width == 0 || img.height == 0) return false;
  // Pixels per layout unit, taking the panel's right edge as the right edge of the image: 2400
  // pixels over a max_x of 1200 gives 2. The floor of 1 keeps an empty rectangle from dividing by
  // zero.
  const float scale = static_cast<float>(img.width) / std::max(s.panel.max_x, 1.0f);
  const auto x0 = static_cast<std::size_t>(std::max(0.0f, s.panel.min_x * scale));
  const auto x1 = std::min<std::size_t>(img.width, static_cast<std::size_t>(s.panel.max_x * scale));
  std::set<std::uint32_t> colours;
  for (std::size_t y = 0; y < img.height; y += 7) {
    for (std::size_t x = x0; x < x1; x += 5) {
      const std::size_t i = (y * img.width + x) * 4;
      colours.insert(static_cast<std::uint32_t>(img.rgba[i]) << 16 | static_cast<std::uint32_t>(img.rgba[i + 1]) << 8 |
                     img.rgba[i + 2]);
    }
  }
  return colours.size() > 2;
}

TEST(LetteringWindow, TheCardAndItsFontListInBothThemes) {
  const auto select = [](std::size_t which) {
    // `which` is captured by value because the returned function runs after this call has ended.
    return [which](App& app) {
      properties::set_system_fonts(app, fonts());
      app.front.selection = {app.front.design.objects[which].id};
    };
  };
  const std::vector<Scene> scenes{
      {"lettering-card", select(0)},
      {"lettering-small",
       [](App& app) {
         properties::set_system_fonts(app, fonts());
         auto& object = app.front.design.objects[1];
         auto& l = std::get<design::Text>(object.shape).lettering();
         l.baseline = design::ArcBaseline{40.0, false};
         l.glyphs = {adjust(0), adjust(2)};
         l.font = "/usr/share/fonts/truetype/Open Sans.ttf";
         app.front.selection = {object.id};
       }},
  };
  const std::vector<Shot> shots = run_scenes("lettering", lettering_design(), scenes);
  ASSERT_EQ(shots.size(), 4u);
  for (const Shot& s : shots) EXPECT_TRUE(panel_has_content(s)) << s.name;

  // The font list open over the panel.
  for (const bool dark : {false, true}) {
    const std::string name = std::string("lettering-font-list-") + (dark ? "dark" : "light");
    const auto data = shell::window_support::data_dir(name, true);
    std::optional<gui::ColorImage> shot;
    Rect panel{};
    bool clicked = false;
    const auto status = shell::window_support::run([&](gui::Context& ctx) {
      return std::make_unique<ClickScenes>(ctx, lettering_design(), select(0), "Font", dark, shot, panel, clicked);
    });
    ASSERT_TRUE(status) << status.error().message;
    ASSERT_TRUE(shot) << name;
    // An EXPECT and not an ASSERT, so the picture is still written when the control was not found.
    EXPECT_TRUE(clicked) << "no clickable \"Font\" control in " << name;
    const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "properties-window";
    std::filesystem::create_directories(dir);
    const auto out = dir / (name + ".png");
    EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot->width), static_cast<int>(shot->height), 4,
                             shot->rgba.data(), static_cast<int>(shot->width) * 4),
              0);
    EXPECT_TRUE(panel_has_content(Shot{name, *shot, panel})) << name;
    std::filesystem::remove_all(data);
  }
}

}  // namespace
}  // namespace props_window_test
