/*
 * Checks the colour code from the bottom up: hex text, then the HSV model, then the picker, the
 * hex field and the well as drawn widgets. The widget tests run headless. A rig queues input on a
 * frame driver, draws a frame, and then reads back the shapes, the responses, the access tree and
 * the rectangles published in the registry. Input takes effect in the next frame drawn, so the
 * order of events and frames is part of what each test says. A thread through the picker tests is
 * that hue, saturation and value are kept beside the 8-bit colour, because black and grey cannot
 * carry a hue.
 */
#include "zorl/ui/color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::color {
namespace {

using gui::Vec2;
using theme::Tokens;

// Hides the C library function of the same name inside this namespace.
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

using test_support::TokensInForce;

// Comparing hex strings makes a failed check print readable colours.
std::string show(Rgb c) { return hex_text(c); }

// ---- hex text ----

TEST(ParseHex, TrimsThenDropsHashesThenNeedsSixDigits) {
  // An empty want means the text must be refused.
  struct Case {
    std::string text;
    std::optional<Rgb> want;
  };
  const Rgb orange{255, 128, 0};
  // The last row needs its explicit length of 7, since a string built from the bare literal would
  // stop at the zero byte. The literal is split so that "\0" and the "0" after it are not read
  // together as one octal escape.
  const std::vector<Case> cases{
      {" #ff8000 ", orange},
      {"##FF8000", orange},
      {"ff8000", orange},
      {"\t#0a8F3c\n", Rgb{10, 143, 60}},
      {"#000000", Rgb{0, 0, 0}},
      {"\u3000#FFFFFF\u00a0", Rgb{255, 255, 255}},  // Unicode blanks trim too
      {"#fff", std::nullopt},
      {"#ff8000ff", std::nullopt},
      {"# ff8000", std::nullopt},  // the blank comes after the hash, inside what is read
      {"ff 800", std::nullopt},
      {"+f8000", std::nullopt},  // a sign is no digit, though a number reader takes it
      {"-f8000", std::nullopt},
      {"0x1234", std::nullopt},  // six bytes, but "x" is no digit
      {"0x123456", std::nullopt},
      {"#12345g", std::nullopt},
      {"12345", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#ff80\xc3\xa9", std::nullopt},  // six bytes, one character not a digit
      {"#ff800\xff", std::nullopt},
      {std::string("#ff80\0" "0", 7), std::nullopt},
  };
  // The assertion on has_value comes first, so c.want is known to hold a colour when it is
  // dereferenced below.
  for (const Case& c : cases) {
    const auto got = parse_hex(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << "\"" << c.text << "\"";
    if (got) {
      EXPECT_EQ(show(*got), show(*c.want)) << c.text;
    }
  }
}

// The steps 15, 17 and 51 all divide 255, so each channel's loop includes both 0 and 255. That
// makes 18 × 16 × 6 = 1728 colours read back through parse_hex.
TEST(HexText, TwoUpperCaseDigitsPerChannelAndReadsBack) {
  EXPECT_EQ(hex_text({10, 143, 60}), "#0A8F3C");
  EXPECT_EQ(hex_text({0, 0, 0}), "#000000");
  EXPECT_EQ(hex_text({255, 254, 171}), "#FFFEAB");
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 17) {
      for (int b = 0; b < 256; b += 51) {
        const Rgb c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
        ASSERT_EQ(parse_hex(hex_text(c)), c) << hex_text(c);
      }
    }
  }
}

// ---- the HSV model ----

TEST(HsvModel, ColoursOfACubeAndEveryGreyComeBackExactly) {
  // Seventeen levels: 0, 16, 32 and so on up to 240, then 255, because 16 × 16 = 256 is capped
  // before the cast. Without the cap it would wrap to 0 and full brightness would go untested. The
  // loops below cover 17³ = 4913 colours.
  std::vector<std::uint8_t> levels;
  for (int i = 0; i <= 16; ++i) levels.push_back(static_cast<std::uint8_t>(std::min(255, i * 16)));
  for (const auto r : levels) {
    for (const auto g : levels) {
      for (const auto b : levels) {
        const Rgb c{r, g, b};
        const Hsv hsv = hsv_of(c);
        // Compared exactly: the float HSV must be fine enough to round to the same three bytes.
        ASSERT_EQ(rgb_of(hsv), c) << hex_text(c);
        ASSERT_TRUE(hsv.h >= 0 && hsv.h < 1 && hsv.s >= 0 && hsv.s <= 1 && hsv.v >= 0 && hsv.v <= 1) << hex_text(c);
      }
    }
  }
  // Grey has no hue of its own, so hue and saturation must be exactly 0, not merely small; the
  // picker tests rely on a grey being told apart from a coloured entry.
  for (int i = 0; i < 256; ++i) {
    const auto k = static_cast<std::uint8_t>(i);
    const Hsv grey = hsv_of({k, k, k});
    EXPECT_EQ(grey.h, 0) << i;
    EXPECT_EQ(grey.s, 0) << i;
    // The value is the channel's own sRGB level, not its linear light.
    EXPECT_NEAR(grey.v, static_cast<float>(i) / 255.0f, 1e-6) << i;
    EXPECT_EQ(rgb_of(grey), (Rgb{k, k, k})) << i;
  }
}

// Hue is a circle: 0.9999999 and 0 are neighbours.
double hue_distance(double a, double b) {
  // Both hues must lie in 0 to 1. For 0.9999999 and 0, d is 0.9999999 and 1 - d is about
  // 0.0000001, which is the distance returned.
  const double d = std::fabs(a - b);
  return std::fmin(d, 1 - d);
}

// Each data line names its direction first: "rgb" gives three bytes and the expected h, s, v,
// while "hsv" gives h, s, v and the expected bytes. Hue is compared around the circle, and bytes
// must match exactly.
TEST(HsvModel, AgreesWithColorsysOnLinearChannels) {
  std::ifstream in(TAVELO_SOURCE_DIR "/framework/zorl-ui/tests/hsv_cases.txt", std::ios::binary);
  ASSERT_TRUE(in) << "hsv_cases.txt is missing";
  std::string line;
  std::size_t from_colour = 0, to_colour = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with a hash carry no case.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "rgb") {
      int r = 0, g = 0, b = 0;
      double h = 0, s = 0, v = 0;
      fields >> r >> g >> b >> h >> s >> v;
      // A missing or malformed number puts the stream in a failed state, so a damaged line stops
      // the test here instead of being compared with zeros.
      ASSERT_TRUE(fields) << line;
      const Hsv got = hsv_of({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
      EXPECT_LT(hue_distance(got.h, h), 1e-6) << line;
      EXPECT_NEAR(got.s, s, 1e-6) << line;
      EXPECT_NEAR(got.v, v, 1e-6) << line;
      ++from_colour;
    } else if (kind == "hsv") {
      double h = 0, s = 0, v = 0;
      int r = 0, g = 0, b = 0;
      fields >> h >> s >> v >> r >> g >> b;
      ASSERT_TRUE(fields) << line;
      const Rgb got = rgb_of({static_cast<float>(h), static_cast<float>(s), static_cast<float>(v)});
      EXPECT_EQ(hex_text(got), hex_text({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                         static_cast<std::uint8_t>(b)}))
          << line;
      ++to_colour;
    } else {
      ADD_FAILURE() << "unknown line " << line;
    }
  }
  // Keeps a truncated or empty data file from passing with nothing compared.
  EXPECT_GT(from_colour, 200u);
  EXPECT_GT(to_colour, 300u);
}

TEST(HsvModel, HueWrapsAndOutOfRangeInputsHold) {
  struct Case {
    Hsv hsv;
    Rgb want;
  };
  // Hue wraps by its fraction: 2.5 and -0.5 both land on 0.5, cyan, and -1/3 lands on 2/3, blue.
  // Saturation and value are held to 0 to 1, so 7 acts as 1 and -3 as 0. A NaN in any field acts
  // as 0, giving red, white and black in turn, and an infinite hue also acts as 0.
  for (const Case& c : {Case{{1, 1, 1}, {255, 0, 0}}, Case{{2.5f, 1, 1}, {0, 255, 255}},
                        Case{{-0.5f, 1, 1}, {0, 255, 255}}, Case{{-1.0f / 3, 1, 1}, {0, 0, 255}},
                        Case{{0, 7, 1}, {255, 0, 0}}, Case{{0, -1, 1}, {255, 255, 255}}, Case{{0, 0, 9}, {255, 255, 255}},
                        Case{{0, 1, -3}, {0, 0, 0}}, Case{{nanf, 1, 1}, {255, 0, 0}}, Case{{0.5f, nanf, 1}, {255, 255, 255}},
                        Case{{0.5f, 1, nanf}, {0, 0, 0}},
                        Case{{std::numeric_limits<float>::infinity(), 1, 1}, {255, 0, 0}}}) {
    EXPECT_EQ(hex_text(rgb_of(c.hsv)), hex_text(c.want)) << c.hsv.h << " " << c.hsv.s << " " << c.hsv.v;
  }
  // Saturation and hue are of the linear channels: a dark red is fully saturated.
  const Hsv dark = hsv_of({1, 0, 0});
  EXPECT_EQ(dark.h, 0);
  EXPECT_EQ(dark.s, 1);
  EXPECT_GT(dark.v, 0);
}

TEST(Tokens, MarkerInksAreTheFixedWhiteAndBlack) {
  // Both themes must give the same inks, since the markers lie on the picked colours and not on a
  // themed surface.
  for (const Tokens& t : {Tokens::light(), Tokens::dark()}) {
    EXPECT_EQ(theme::measure::marker_ink(t), (gui::Color{255, 255, 255, 255}));
    EXPECT_EQ(theme::measure::marker_shadow(t), (gui::Color{0, 0, 0, 255}));
  }
}

// ---- the picker, drawn on its own ----

// A headless window drawing one thing at a fixed place, with the inputs the tests use.
struct Rig {
  gui::FrameDriver driver;
  std::function<void(Region&)> body;
  gui::FrameResult last;

  // Clearing first means a name found afterwards was published by this frame. Checks that
  // something is absent, such as a closed popup, depend on it.
  void draw(Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{20, 20}, {320, 580}}, gui::Layout::down());
    body(*column);
  }
  // Keeps the result in last, where the tests look for shapes and responses. Drawing again
  // replaces it, so pointers into its shapes do not outlive the next frame.
  gui::FrameResult& frame() {
    last = driver.frame([this](Region& root) { draw(root); });
    return last;
  }
  void frames(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) frame();
  }
  // A click takes several frames; the result of the final one is kept.
  void click(Vec2 at) {
    const auto results = driver.click(at, [this](Region& root) { draw(root); });
    last = results.back();
  }
  // The registry is not tied to one rig, so this sees the names of whichever rig drew last. If a
  // name was published twice, the later rectangle wins.
  static std::optional<gui::Rect> find_rect(std::string_view name) {
    std::optional<gui::Rect> found;
    registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
      if (n == name) found = r;
    });
    return found;
  }
  // A missing name is recorded as a failure and an empty rectangle returned, because a fatal
  // assertion cannot be used in a function that returns a value. The test goes on.
  static gui::Rect rect(std::string_view name) {
    const auto found = find_rect(name);
    EXPECT_TRUE(found) << name;
    return found.value_or(gui::Rect{});
  }
  static Vec2 handle(std::string_view name) {
    const auto at = registry::handle_at(name);
    EXPECT_TRUE(at) << name;
    return at.value_or(Vec2{});
  }
  // The widget placed exactly on the rectangle in the last frame.
  WidgetId widget_on(const gui::Rect& r) const {
    // Exact comparison works because the rectangle looked for comes from the registry and not from
    // a calculation. The first response with that rectangle is taken.
    for (const Response& resp : last.responses) {
      if (resp.rect == r) return resp.id;
    }
    ADD_FAILURE() << "no widget there";
    return {};
  }
  // Focuses through an accessibility request, so no pointer press disturbs the colour. The
  // assertion leaves only this helper when it fails; the calling test continues.
  void focus(WidgetId widget) {
    driver.event(gui::event::AccessRequest{gui::AccessAction::Focus, widget});
    frame();
    ASSERT_TRUE(driver.ctx().has_focus(widget));
  }
  // The release is queued after the frame is drawn and so reaches the next one. On return, changed
  // and last still describe the frame that saw the press.
  void press_key(gui::Key key, bool with_repeat = false) {
    driver.key(key, true);
    if (with_repeat) driver.event(gui::event::Key{key, key, true, true, {}});
    frame();
    driver.key(key, false);
  }
  // Replaces the focused text field's text as a person does: select all, then type.
  void type_over(const std::string& text) {
    // Select-all, its release and the text each get a frame of their own, so the typed text
    // replaces the selection. The field must already have the focus. On return the last frame is
    // the one that received the text, which is why tests can check changed straight away.
    gui::Modifiers ctrl;
    ctrl.ctrl = ctrl.command = true;
    driver.key(gui::Key::A, true, ctrl);
    frame();
    driver.key(gui::Key::A, false);
    frame();
    driver.text(text);
    frame();
  }
  // The pointer leads into the context's own tree, so look the node up again after drawing another
  // frame.
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label) return &n;
    }
    return nullptr;
  }
  // The marker circles of this frame: the shadow ring's centres, by radius.
  std::map<float, Vec2> markers() const {
    // Width 3 picks out the shadow ring, so each marker counts once although it is drawn as two
    // circles. The key 6 is the square's marker and 5 the hue strip's. Indexing a radius that was
    // not drawn yields a default point.
    std::map<float, Vec2> out;
    for (const gui::ClippedShape& s : last.shapes) {
      if (const auto* c = std::get_if<gui::shape::Circle>(&s.shape); c && c->stroke.width == 3) out[c->radius] = c->centre;
    }
    return out;
  }
};

// The picker drawn straight into a region, as the popover draws it.
struct Picker : Rig {
  Rgb colour;
  WidgetId id = picker_id("Thread");
  bool changed = false;
  bool shown = true;

  explicit Picker(Rgb start) : colour(start) {
    // The function holds this pointer, so a Picker must stay where it was built; a copy would go
    // on drawing the original.
    body = [this](Region& ui) {
      // Reset before the test of shown, so a hidden picker does not go on reporting its last
      // change.
      changed = false;
      if (shown) changed = colour_picker(ui, id, colour);
    };
  }
  // The -1 values lie outside every valid range, so a missing state cannot pass for a real one.
  Hsv state() { return picker_state(driver.ctx(), id).value_or(Hsv{-1, -1, -1}); }
};

TEST(Picker, MeshesInTheirIndexOrderWithMarkersAndOutlines) {
  TokensInForce force(Tokens::light());
  Picker p({10, 143, 60});
  p.frame();
  const gui::Rect square = Picker::rect("colour:square");
  const gui::Rect hue = Picker::rect("colour:hue");
  EXPECT_FLOAT_EQ(square.width(), 240);
  EXPECT_NEAR(square.height(), 158.4f, 1e-3);
  EXPECT_FLOAT_EQ(hue.width(), 240);
  EXPECT_FLOAT_EQ(hue.height(), 14);
  EXPECT_FLOAT_EQ(hue.min.y - square.max.y, 6);  // the picker's rows are 6 apart
  std::vector<const gui::shape::Mesh*> meshes;
  for (const gui::ClippedShape& s : p.last.shapes) {
    // These point into the shapes of the last frame, so no frame may be drawn while they are in
    // use.
    if (const auto* mesh = std::get_if<gui::shape::Mesh>(&s.shape)) meshes.push_back(mesh);
  }
  ASSERT_EQ(meshes.size(), 2u);
  const float h = hsv_of(p.colour).h;
  const gui::shape::Mesh& sq = *meshes[0];
  // A grid of 25 × 25 vertices makes 24 × 24 = 576 cells of two triangles each, hence 1152
  // triangles. The cell starting at vertex i uses i, i + 1, i + 25 and then i + 1, i + 25, i + 26.
  ASSERT_EQ(sq.vertices.size(), 625u);
  ASSERT_EQ(sq.indices.size(), 1152u * 3);
  EXPECT_EQ(std::vector<std::uint32_t>(sq.indices.begin(), sq.indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 1, 25, 1, 25, 26}));
  // The last cell: i = 25 × 23 + 23.
  EXPECT_EQ(std::vector<std::uint32_t>(sq.indices.end() - 6, sq.indices.end()),
            (std::vector<std::uint32_t>{598, 599, 623, 599, 623, 624}));
  EXPECT_FALSE(sq.texture);
  struct Corner {
    std::size_t index;
    Vec2 pos;
    Rgb colour;
  };
  // A vertex's index is 25 × row + column, with saturation growing to the right and value falling
  // downwards. Index 25 × 12 + 6 is halfway down, so value 0.5, and 6 of 24 columns across, so
  // saturation 0.25 and 60 of the 240 points.
  for (const Corner& c : {Corner{0, square.min, {255, 255, 255}}, Corner{24, {square.max.x, square.min.y}, rgb_of({h, 1, 1})},
                          Corner{600, {square.min.x, square.max.y}, {0, 0, 0}}, Corner{624, square.max, {0, 0, 0}},
                          Corner{25 * 12 + 6, {square.min.x + 60, square.min.y + square.height() / 2}, rgb_of({h, 0.25f, 0.5f})}}) {
    EXPECT_NEAR(sq.vertices[c.index].pos.x, c.pos.x, 1e-3) << c.index;
    EXPECT_NEAR(sq.vertices[c.index].pos.y, c.pos.y, 1e-3) << c.index;
    EXPECT_EQ(sq.vertices[c.index].color, opaque(c.colour)) << c.index;
  }
  const gui::shape::Mesh& strip = *meshes[1];
  // Two rows of 73 vertices, giving 72 cells and 144 triangles. The second row starts at index 73,
  // which is the offset seen in the triangles below.
  ASSERT_EQ(strip.vertices.size(), 146u);
  ASSERT_EQ(strip.indices.size(), 144u * 3);
  EXPECT_EQ(std::vector<std::uint32_t>(strip.indices.begin(), strip.indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 1, 73, 1, 73, 74}));
  EXPECT_EQ(std::vector<std::uint32_t>(strip.indices.end() - 6, strip.indices.end()),
            (std::vector<std::uint32_t>{71, 72, 144, 72, 144, 145}));
  struct Stop {
    std::size_t index;
    Vec2 pos;
    Rgb colour;
  };
  // Vertex 24 of 72 is a third of the way along: 80 of 240 points, and hue 1/3 is green. Both ends
  // are red because the hue circle closes there.
  for (const Stop& s : {Stop{0, hue.min, {255, 0, 0}}, Stop{24, {hue.min.x + 80, hue.min.y}, {0, 255, 0}},
                        Stop{48, {hue.min.x + 160, hue.min.y}, {0, 0, 255}}, Stop{72, {hue.max.x, hue.min.y}, {255, 0, 0}},
                        Stop{73, {hue.min.x, hue.max.y}, {255, 0, 0}}, Stop{73 + 24, {hue.min.x + 80, hue.max.y}, {0, 255, 0}}}) {
    EXPECT_NEAR(strip.vertices[s.index].pos.x, s.pos.x, 1e-3) << s.index;
    EXPECT_NEAR(strip.vertices[s.index].pos.y, s.pos.y, 1e-3) << s.index;
    EXPECT_EQ(strip.vertices[s.index].color, opaque(s.colour)) << s.index;
  }
  // Each marker: a 42 % black ring 3 wide (premultiplied, so alpha 107 on black), then a
  // white one 1.5 wide on the same circle.
  std::vector<gui::shape::Circle> rings;
  for (const gui::ClippedShape& s : p.last.shapes) {
    if (const auto* c = std::get_if<gui::shape::Circle>(&s.shape)) rings.push_back(*c);
  }
  ASSERT_EQ(rings.size(), 4u);
  const Hsv hsv = hsv_of(p.colour);
  // Value is measured from the bottom edge, hence 1 - v.
  const Vec2 at_square{square.min.x + hsv.s * square.width(), square.min.y + (1 - hsv.v) * square.height()};
  const Vec2 at_hue{hue.min.x + hsv.h * hue.width(), hue.min.y + 7};
  // Paint order matters here: shadow then white for the square's marker, then the same pair for
  // the strip's. The even indices are therefore the shadows, and the first two rings belong to the
  // square.
  for (std::size_t i = 0; i < 4; ++i) {
    const bool shadow = i % 2 == 0;
    EXPECT_EQ(rings[i].radius, i < 2 ? 6.0f : 5.0f) << i;
    EXPECT_EQ(rings[i].stroke, (gui::Stroke{shadow ? 3.0f : 1.5f, shadow ? gui::Color{0, 0, 0, 107} : gui::Color{255, 255, 255, 255}}))
        << i;
    EXPECT_EQ(rings[i].fill, (gui::Color{0, 0, 0, 0})) << i;
    const Vec2 want = i < 2 ? at_square : at_hue;
    EXPECT_NEAR(rings[i].centre.x, want.x, 1e-3) << i;
    EXPECT_NEAR(rings[i].centre.y, want.y, 1e-3) << i;
  }
  // Square and strip are outlined inside their edges in the control border, unrounded.
  std::size_t outlines = 0;
  for (const gui::ClippedShape& s : p.last.shapes) {
    const auto* r = std::get_if<gui::shape::Rect>(&s.shape);
    if (r && (r->rect == square || r->rect == hue) && r->stroke == gui::Stroke{1, Tokens::light().control_border} &&
        r->stroke_kind == gui::StrokeKind::Inside && r->radius == gui::CornerRadii{}) {
      ++outlines;
    }
  }
  EXPECT_EQ(outlines, 2u);
  EXPECT_FALSE(p.changed);
}

TEST(Picker, BlackKeepsTheDraggedHueAndShowsItAgainWhenReopened) {
  TokensInForce force(Tokens::light());
  Picker p({0, 0, 0});
  p.frame();
  const gui::Rect hue = Picker::rect("colour:hue");
  const float y = (hue.min.y + hue.max.y) / 2;
  // Dragging in steps ends 180 of 240 points along, which is hue 0.75. Every hue of black is still
  // black, so the colour cannot show the move; it survives only in the picker's kept state.
  p.driver.move_to({hue.min.x + 60, y}).press();
  p.frame();
  p.driver.move_to({hue.min.x + 120, y});
  p.frame();
  p.driver.move_to({hue.min.x + 180, y});
  p.frame();
  EXPECT_EQ(p.colour, (Rgb{0, 0, 0}));
  EXPECT_FALSE(p.changed);
  EXPECT_NEAR(p.markers()[5].x, hue.min.x + 180, 1e-3);
  p.driver.release();
  p.frame();
  EXPECT_NEAR(p.state().h, 0.75f, 1e-6);
  // The square now shows the dragged hue at full saturation in its top-right corner.
  p.frame();
  // Closed for a while, then shown again: the marker is where it was left.
  p.shown = false;
  // Several frames without the picker show that its state does not depend on being drawn in each
  // one.
  p.frames(3);
  p.shown = true;
  p.frame();
  EXPECT_NEAR(p.markers()[5].x, hue.min.x + 180, 1e-3);
  EXPECT_EQ(p.colour, (Rgb{0, 0, 0}));
  // A colour changed elsewhere no longer matches the kept state, which gives way.
  p.colour = {0, 0, 255};
  p.frame();
  // Blue has hue 2/3, and 240 × 2/3 = 160. The kept 0.75 would have left the marker at 180.
  EXPECT_NEAR(p.markers()[5].x, hue.min.x + 160, 1e-3);
  EXPECT_NEAR(p.state().h, 2.0f / 3, 1e-6);
}

TEST(Picker, DraggingTheSquareSetsSaturationAndValueHeldToTheSquare) {
  TokensInForce force(Tokens::light());
  Picker p({255, 0, 0});
  p.frame();
  const gui::Rect sq = Picker::rect("colour:square");
  // The press alone already sets the colour: 120 of 240 points across is saturation 0.5.
  p.driver.move_to({sq.min.x + 120, sq.min.y + 10}).press();
  p.frame();
  EXPECT_TRUE(p.changed);
  EXPECT_NEAR(p.state().s, 0.5f, 1e-6);
  p.driver.move_to({sq.max.x + 50, sq.max.y + 50});  // past the corner: saturation 1, value 0
  p.frame();
  EXPECT_EQ(p.colour, (Rgb{0, 0, 0}));
  EXPECT_EQ(p.state().s, 1);
  EXPECT_EQ(p.state().v, 0);
  // The colour is black by now, but the red's hue stays.
  EXPECT_EQ(p.state().h, 0);
  p.driver.release();
  p.frame();
  EXPECT_TRUE(p.driver.ctx().has_focus(p.widget_on(sq)));  // a press gives the square the focus
}

TEST(Picker, HueArrowsWrapAtBothEnds) {
  TokensInForce force(Tokens::light());
  {
    Picker p({255, 0, 0});
    p.frame();
    p.focus(p.widget_on(Picker::rect("colour:hue")));
    p.press_key(gui::Key::Left);
    // One arrow press moves the hue by 1/120, so Left from 0 wraps to about 0.9917.
    EXPECT_NEAR(p.state().h, 1 - 1.0f / 120, 1e-6);
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(p.colour, rgb_of({1 - 1.0f / 120, 1, 1}));
    // Up and Down leave the hue alone.
    const float before = p.state().h;
    p.press_key(gui::Key::Up);
    p.press_key(gui::Key::Down);
    EXPECT_EQ(p.state().h, before);
  }
  {
    Picker p({255, 0, 0});
    p.frame();
    const gui::Rect hue = Picker::rect("colour:hue");
    const float y = (hue.min.y + hue.max.y) / 2;
    // Starts inside the strip and ends outside it, so the strip must follow a drag that leaves it
    // and hold the hue to its end.
    p.driver.move_to({hue.max.x - 20, y}).press();
    p.frame();
    p.driver.move_to({hue.max.x + 40, y});  // past the right end: hue 1
    p.frame();
    p.driver.release();
    p.frame();
    // A drag stops at exactly 1 and does not wrap to 0, so the marker stays at the right end under
    // the pointer. An arrow does wrap: Right goes from 1 to 1/120.
    EXPECT_EQ(p.state().h, 1);
    EXPECT_EQ(p.colour, (Rgb{255, 0, 0}));
    p.frame();
    EXPECT_EQ(p.state().h, 1);  // hue 1 still names red, so it is kept
    p.press_key(gui::Key::Right);
    EXPECT_NEAR(p.state().h, 1.0f / 120, 1e-6);
  }
}

TEST(Picker, SquareArrowsStepOncePerFrameAndKeepTheFocus) {
  TokensInForce force(Tokens::light());
  Picker p({10, 143, 60});
  p.frame();
  const WidgetId square = p.widget_on(Picker::rect("colour:square"));
  p.focus(square);
  const Hsv start = p.state();
  struct Step {
    gui::Key key;
    float ds, dv;
  };
  // Runs on from step to step. The state is expected to match it to float precision, which it
  // could not do if each frame worked it out again from the rounded 8-bit colour.
  Hsv want = start;
  for (const Step& s : {Step{gui::Key::Right, 0.02f, 0}, Step{gui::Key::Left, -0.02f, 0}, Step{gui::Key::Up, 0, 0.02f},
                        Step{gui::Key::Down, 0, -0.02f}}) {
    p.press_key(s.key, true);  // a press and an auto-repeat in one frame: one step
    want.s = std::clamp(want.s + s.ds, 0.0f, 1.0f);
    want.v = std::clamp(want.v + s.dv, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.state().s, want.s) << static_cast<int>(s.key);
    EXPECT_FLOAT_EQ(p.state().v, want.v) << static_cast<int>(s.key);
    EXPECT_FLOAT_EQ(p.state().h, start.h);
    EXPECT_TRUE(p.driver.ctx().has_focus(square));
    const gui::FocusLockFilter lock = p.driver.ctx().focus_lock_filter();
    // The square keeps the arrow keys in both directions for itself, while Tab and Escape still
    // act as usual.
    EXPECT_TRUE(lock.horizontal && lock.vertical && !lock.tab && !lock.escape);
  }
  // Up to 1 and no further: a fully saturated red stays as it is.
  Picker red({255, 0, 0});
  // From here on the registry holds this second picker's rectangles, so the square looked up for
  // the ring check below is the red one's.
  red.frame();
  red.focus(red.widget_on(Picker::rect("colour:square")));
  red.press_key(gui::Key::Right);
  EXPECT_EQ(red.state().s, 1);
  // A step that is held at the limit must not be reported as a change.
  EXPECT_FALSE(red.changed);
  EXPECT_EQ(red.colour, (Rgb{255, 0, 0}));
  // A focused square paints its ring 2 outside, 2 wide, radius 2.
  const gui::Rect sq = Picker::rect("colour:square");
  bool ring = false;
  for (const gui::ClippedShape& s : red.last.shapes) {
    const auto* r = std::get_if<gui::shape::Rect>(&s.shape);
    ring |= r && r->rect == gui::expanded(sq, 2) && r->stroke == gui::Stroke{2, Tokens::light().form_primary} &&
            r->stroke_kind == gui::StrokeKind::Outside && r->radius == gui::CornerRadii::same(2);
  }
  EXPECT_TRUE(ring);
}

TEST(Arrows, NothingWithoutTheFocus) {
  gui::FrameDriver driver;
  // Starts away from zero, so the zeros below prove that arrows returned them.
  Vec2 got{9, 9};
  driver.key(gui::Key::Right, true);
  driver.frame([&](Region& root) {
    const Response r = root.allocate({20, 20}, gui::Sense::click_and_drag());
    got = arrows(root, r);
  });
  EXPECT_EQ(got.x, 0);
  EXPECT_EQ(got.y, 0);
  EXPECT_FALSE(driver.ctx().focus_lock_filter().horizontal);
}

TEST(Picker, GreyTypedIntoTheHexFieldKeepsTheHue) {
  TokensInForce force(Tokens::light());
  Picker p({10, 143, 60});
  p.frame();
  const float hue = p.state().h;
  // Makes sure the starting hue, about 0.36, is well away from the 0 that a grey converts to;
  // otherwise keeping it would prove nothing.
  ASSERT_GT(hue, 0.3f);
  p.click(Picker::handle("colour:picker:hex"));
  p.type_over("#808080");
  EXPECT_TRUE(p.changed);
  EXPECT_EQ(p.colour, (Rgb{128, 128, 128}));
  // Compared exactly: the hue is carried over untouched, not derived again from the grey.
  EXPECT_EQ(p.state().h, hue);
  EXPECT_EQ(p.state().s, 0);
  p.frame();
  EXPECT_EQ(p.state().h, hue);
  EXPECT_NEAR(p.markers()[5].x, Picker::rect("colour:hue").min.x + hue * 240, 1e-3);
  // Black likewise keeps it.
  p.type_over("000000");
  // The field still has the focus from the click above, so typing over it again needs no second
  // click.
  EXPECT_EQ(p.colour, (Rgb{0, 0, 0}));
  EXPECT_EQ(p.state().h, hue);
  // A coloured entry brings its own hue.
  p.type_over("0000FF");
  EXPECT_NEAR(p.state().h, 2.0f / 3, 1e-6);
}

TEST(Picker, ChannelFieldsHoldTo255AndAnnounceThemselves) {
  TokensInForce force(Tokens::light());
  Picker p({10, 143, 60});
  p.frame();
  const auto& tree = p.driver.ctx().last_access_tree();
  // Holds pointers into the access tree, so it is used up before the next frame is drawn. If two
  // nodes shared a label, the later one would be kept.
  std::map<std::string, const gui::AccessNode*> by_label;
  for (const gui::AccessNode& n : tree.nodes) by_label[n.label] = &n;
  struct Want {
    std::string label;
    gui::Role role;
    std::optional<double> number;
    std::string value;
  };
  for (const Want& w : {Want{"Saturation and brightness", gui::Role::Slider, std::nullopt, ""},
                        Want{"Hue", gui::Role::Slider, std::nullopt, ""}, Want{"Red", gui::Role::SpinButton, 10, "10"},
                        Want{"Green", gui::Role::SpinButton, 143, "143"}, Want{"Blue", gui::Role::SpinButton, 60, "60"},
                        Want{"Hex colour", gui::Role::TextInput, std::nullopt, "#0A8F3C"}}) {
    ASSERT_TRUE(by_label.contains(w.label)) << w.label;
    const gui::AccessNode& n = *by_label[w.label];
    EXPECT_EQ(n.role, w.role) << w.label;
    EXPECT_EQ(n.numeric_value, w.number) << w.label;
    EXPECT_EQ(n.value, w.value) << w.label;
  }
  const gui::Rect red = Picker::rect("dialog:widget:Red");
  EXPECT_FLOAT_EQ(Picker::rect("dialog:widget:Green").min.x - red.min.x, 82);  // cells 76 wide, 6 apart
  p.click(Picker::handle("dialog:Red"));
  p.type_over("300");
  p.driver.key(gui::Key::Enter, true);
  p.frame();
  p.driver.key(gui::Key::Enter, false);
  p.frame();
  // 300 is held to 255, and the other two channels keep their values.
  EXPECT_EQ(p.colour, (Rgb{255, 143, 60}));
  EXPECT_FLOAT_EQ(p.state().h, hsv_of({255, 143, 60}).h);
}

// ---- the hex field on its own ----

TEST(HexField, ShortTextChangesNothingSixDigitsWriteAndTabShowsTheCanonicalText) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Rgb colour{10, 143, 60};
  // A second field gives Tab somewhere to go, and shows that typing in one field does not write to
  // the other's colour.
  Rgb other{1, 2, 3};
  bool wrote = false;
  const auto draw = [&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{20, 20}, {300, 300}}, gui::Layout::down());
    wrote = hex_field(*column, colour, "fabric", "Fabric hex code", 96);
    hex_field(*column, other, "other", "Other", 96);
  };
  // Reads what the field announces as its text. A missing node gives a marker string, so the
  // comparison fails with something readable.
  const auto value = [&]() {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == "Fabric hex code") return n.value;
    }
    return std::string("(none)");
  };
  driver.frame(draw);
  const gui::Rect field = [&] {
    gui::Rect r;
    registry::visit_rects([&](std::string_view n, const gui::Rect& x) {
      if (n == "colour:fabric:hex") r = x;
    });
    return r;
  }();
  EXPECT_FLOAT_EQ(field.width(), 96);
  EXPECT_FLOAT_EQ(field.height(), 28);
  EXPECT_EQ(value(), "#0A8F3C");
  driver.click(gui::centre_of(field), draw);
  gui::Modifiers ctrl;
  ctrl.ctrl = ctrl.command = true;
  driver.key(gui::Key::A, true, ctrl);
  driver.frame(draw);
  driver.key(gui::Key::A, false);
  driver.frame(draw);
  // One digit short, so it does not parse and the old colour stands.
  driver.text("12345");
  driver.frame(draw);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(colour, (Rgb{10, 143, 60}));
  driver.frame(draw);
  EXPECT_EQ(value(), "12345");  // kept as typed while focused
  driver.text("6");
  driver.frame(draw);
  EXPECT_TRUE(wrote);
  // The 6 is appended to the text already there, and 0x12, 0x34 and 0x56 are 18, 52 and 86.
  EXPECT_EQ(colour, (Rgb{18, 52, 86}));
  driver.frame(draw);
  // Reported in the frame that wrote the colour, and not again while the same text stands.
  EXPECT_FALSE(wrote);
  EXPECT_EQ(value(), "123456");
  driver.tap(gui::Key::Tab, draw);
  driver.frame(draw);
  // Leaving the field replaces the typed text with the form hex_text gives, hash included.
  EXPECT_EQ(value(), "#123456");
  EXPECT_EQ(other, (Rgb{1, 2, 3}));
  // A colour written elsewhere shows at once in the unfocused field.
  colour = {255, 0, 0};
  driver.frame(draw);
  EXPECT_EQ(value(), "#FF0000");
}

// ---- the well ----

struct Well : Rig {
  Rgb colour;
  std::string name = "Thread";
  bool hex = false;
  Response response;

  explicit Well(Rgb start) : colour(start) {
    // Reads the members at each draw, so a test can set hex or the colour between frames. As with
    // the picker, it holds this pointer and the well must not be moved.
    body = [this](Region& ui) { response = well(ui, colour, name, hex); };
  }
  // Judged by what the last frame published, so after a toggle the tests draw another frame before
  // asking.
  bool open() { return Rig::find_rect("kit:popup").has_value(); }
  void toggle() { click(Rig::handle("colour:" + name)); }
};

TEST(Well, SwatchPaintsTheColourAnnouncesItsHexAndPublishesItsName) {
  TokensInForce force(Tokens::light());
  const Tokens t = Tokens::light();
  Well w({10, 143, 60});
  w.frame();
  const gui::Rect swatch = Rig::rect("colour:Thread");
  EXPECT_EQ(swatch, w.response.rect);
  EXPECT_EQ(gui::size_of(swatch).x, 34);
  EXPECT_EQ(gui::size_of(swatch).y, 28);
  EXPECT_EQ(Rig::handle("colour:Thread").x, gui::centre_of(swatch).x);
  const gui::AccessNode* node = w.node("Thread");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::ColorWell);
  EXPECT_EQ(node->value, "#0A8F3C");
  EXPECT_EQ(node->description, "#0A8F3C");
  EXPECT_FALSE(node->disabled);
  // Filled with the colour, outlined inside in the control border until hovered or
  // focused, then in the primary colour.
  const auto outline_of = [&](const gui::FrameResult& f) {
    // Only shapes lying exactly on the swatch count. The fill and the outline may come as separate
    // shapes, so they are gathered apart, and the last inside stroke is the one returned.
    std::optional<gui::Stroke> stroke;
    bool filled = false;
    for (const gui::ClippedShape& s : f.shapes) {
      const auto* r = std::get_if<gui::shape::Rect>(&s.shape);
      if (r == nullptr || r->rect != swatch) continue;
      EXPECT_EQ(r->radius, gui::CornerRadii::same(t.control_radius));
      if (r->fill == opaque(w.colour)) filled = true;
      if (r->stroke.width > 0 && r->stroke_kind == gui::StrokeKind::Inside) stroke = r->stroke;
    }
    EXPECT_TRUE(filled);
    return stroke;
  };
  EXPECT_EQ(outline_of(w.last), (gui::Stroke{1, t.control_border}));
  w.driver.move_to(gui::centre_of(swatch));
  w.frame();
  w.frame();
  EXPECT_EQ(outline_of(w.last), (gui::Stroke{1, t.form_primary}));
  EXPECT_EQ(w.last.output.cursor, gui::CursorIcon::PointingHand);
  EXPECT_FALSE(w.open());
  // A theme's control border wins over both.
  Tokens bordered = t;
  // The pointer still rests on the swatch, so the hover outline would apply if the theme's border
  // did not come first.
  bordered.borders.control = theme::BorderLine{2, gui::Color{200, 0, 0, 255}};
  TokensInForce border(bordered);
  w.frame();
  EXPECT_EQ(outline_of(w.last), (gui::Stroke{2, gui::Color{200, 0, 0, 255}}));
}

TEST(Well, ClicksOpenAndCloseThePickerWhichKeepsBlacksHue) {
  TokensInForce force(Tokens::light());
  Well w({0, 0, 0});
  w.frame();
  EXPECT_FALSE(w.open());
  w.toggle();
  w.frame();
  ASSERT_TRUE(w.open());
  const gui::Rect popup = Rig::rect("kit:popup");
  EXPECT_FLOAT_EQ(popup.width(), 240);
  const gui::Rect hue = Rig::rect("colour:hue");
  EXPECT_GE(hue.min.y, popup.min.y);
  const float y = (hue.min.y + hue.max.y) / 2;
  // The drag ends 90 of 240 points along, hue 0.375, again without altering black.
  w.driver.move_to({hue.min.x + 30, y}).press();
  w.frame();
  w.driver.move_to({hue.min.x + 90, y});
  w.frame();
  w.driver.release();
  w.frame();
  EXPECT_EQ(w.colour, (Rgb{0, 0, 0}));
  // Moving the hue of black is no change to the caller, although the picker's marker moves.
  EXPECT_FALSE(w.response.changed);
  EXPECT_NEAR(w.markers()[5].x, hue.min.x + 90, 1e-3);
  w.toggle();
  w.frame();
  EXPECT_FALSE(w.open());
  w.frames(2);
  w.toggle();
  w.frame();
  ASSERT_TRUE(w.open());
  EXPECT_NEAR(w.markers()[5].x, Rig::rect("colour:hue").min.x + 90, 1e-3);
  // A press outside closes it.
  w.click({600, 500});
  w.frame();
  EXPECT_FALSE(w.open());
}

TEST(Well, TooltipShowsTheNewColourWhileTheNodeKeepsTheOld) {
  TokensInForce force(Tokens::light());
  Well w({10, 143, 60});
  w.frame();
  w.toggle();
  w.frame();
  ASSERT_TRUE(w.open());
  const gui::Rect sq = Rig::rect("colour:square");
  w.driver.move_to({sq.max.x - 1, sq.min.y}).press();  // saturation 1, value 1
  w.frame();
  EXPECT_TRUE(w.response.changed);
  EXPECT_TRUE(w.last.at(w.response.id).changed);  // the frame's record says so too
  const std::string before = "#0A8F3C";
  const std::string after = hex_text(w.colour);
  // Without a real difference the two checks below could not tell the old colour from the new.
  ASSERT_NE(after, before);
  const gui::AccessNode* node = w.node("Thread");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, before);
  EXPECT_EQ(node->description, after);
  w.driver.release();
  w.frame();
  EXPECT_FALSE(w.response.changed);
  // One frame later the node's value has caught up with the colour.
  EXPECT_EQ(w.node("Thread")->value, after);
}

TEST(Well, ItsHexFieldWritesTheColourAndMarksTheSwatchChanged) {
  TokensInForce force(Tokens::light());
  Well w({10, 143, 60});
  w.hex = true;
  w.frame();
  const gui::Rect field = Rig::rect("colour:Thread:hex");
  const gui::Rect swatch = Rig::rect("colour:Thread");
  EXPECT_FLOAT_EQ(field.width(), 96);
  EXPECT_FLOAT_EQ(field.min.x - swatch.max.x, 6);
  const gui::AccessNode* node = w.node("Thread hex code");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::TextInput);
  EXPECT_EQ(node->value, "#0A8F3C");
  w.click(gui::centre_of(field));
  EXPECT_FALSE(w.open());  // the field is no opener
  w.type_over("#ff8000");
  EXPECT_EQ(w.colour, (Rgb{255, 128, 0}));
  // The edit was made in the text field, yet the swatch's own response reports it, so a caller
  // needs to watch just that one.
  EXPECT_TRUE(w.response.changed);
  w.frame();
  EXPECT_FALSE(w.response.changed);
  EXPECT_EQ(w.node("Thread")->value, "#FF8000");
}

TEST(Well, WellsOfOneNameShareTheirPickerWhereverTheyAreDrawn) {
  TokensInForce force(Tokens::light());
  Well w({0, 0, 0});
  bool moved = false;
  // Replaces the usual body so that the well can be drawn under a different parent region. If the
  // picker's state or its open popup hung on the parent's identity, both would be lost in the
  // move.
  w.body = [&](Region& ui) {
    if (moved) {
      auto other = ui.child_at({{200, 300}, {500, 400}}, gui::Layout::down(), "elsewhere");
      w.response = well(*other, w.colour, w.name, false);
    } else {
      w.response = well(ui, w.colour, w.name, false);
    }
  };
  w.frame();
  w.toggle();
  w.frame();
  const gui::Rect hue = Rig::rect("colour:hue");
  // Sets hue 200/240, about 0.83, on black, so after the move the marker's place can come from
  // nowhere but the shared state.
  w.click({hue.min.x + 200, (hue.min.y + hue.max.y) / 2});
  moved = true;
  w.frame();
  w.frame();
  ASSERT_TRUE(w.open());
  EXPECT_NEAR(w.markers()[5].x, Rig::rect("colour:hue").min.x + 200, 1e-3);
  // The rectangle is the swatch's first place, 34 × 28 from (20, 20), so this proves that the well
  // really moved.
  EXPECT_NE(Rig::rect("colour:Thread"), (gui::Rect{{20, 20}, {54, 48}}));
}

}  // namespace
}  // namespace zorl::ui::color
