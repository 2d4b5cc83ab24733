// Combo boxes on the headless host: opening and closing by pointer and keys, Escape
// taken while the list is open, pointer and keyboard picks, the list's height cap and
// what the button publishes.
#include "zorl/gui/combo.hpp"

#include <gtest/gtest.h>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"

namespace zorl::gui {
namespace {

const WidgetId combo_id = WidgetId::named("combo");

struct Picker {
  Combo combo;
  int current = 0;
  int options = 3;
  ComboOutput out;
  std::vector<Rect> option_rects;
  std::vector<WidgetId> option_ids;
  std::optional<ComboPick> last_pick;
  bool escape_seen_later = false;
  bool enter_seen_later = false;
  Picker() {
    combo.id = combo_id;
    combo.width = 160;
  }
  void operator()(Region& root) {
    option_rects.clear();
    option_ids.clear();
    last_pick.reset();
    combo.shown = "Option " + std::to_string(current);
    out = gui::combo(root, combo, [&](ComboList& list) {
      for (int i = 0; i < options; ++i) {
        const ComboPick p = list.option("Option " + std::to_string(i), i == current);
        option_rects.push_back(p.response.rect);
        option_ids.push_back(p.response.id);
        if (p.picked) {
          current = i;
          last_pick = p;
        }
      }
    });
    escape_seen_later = enter_seen_later = false;
    for (const InputEvent& e : root.ctx().events()) {
      if (const auto* k = std::get_if<event::Key>(&e); k != nullptr && k->pressed) {
        escape_seen_later = escape_seen_later || k->key == Key::Escape;
        enter_seen_later = enter_seen_later || k->key == Key::Enter;
      }
    }
  }
};

bool open(FrameDriver& d) { return is_popup_open(d.ctx(), combo_id.with("zorl_combo_list")); }

void open_by_click(FrameDriver& d, Picker& p) {
  d.frame(std::ref(p));
  d.click(centre_of(p.out.response.rect), std::ref(p));
  d.frames(3, std::ref(p));  // the list settles its size
  ASSERT_TRUE(open(d));
  ASSERT_TRUE(p.out.list_shown);
}

// The button's text where it does not fit before the arrow: a truncating region ends it
// in an ellipsis inside the room (a larger interface scale leaves a narrower box); any
// other region draws it whole, clipped at the arrow; a text that fits is never touched.
TEST(Combo, ALongShownTextInATruncatingRegionEndsInAnEllipsis) {
  struct Case {
    const char* name;
    std::optional<WrapMode> mode;
    const char* shown;
    bool elided;
  };
  const char* const long_text = "40 wt polyester (Richword Selected)";
  const Case cases[] = {
      {"truncating, too long", WrapMode::Truncate, long_text, true},
      {"truncating, fits", WrapMode::Truncate, "Woven cotton", false},
      {"extending, too long", WrapMode::Extend, long_text, false},
      {"the region's own mode", std::nullopt, long_text, false},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    Combo combo;
    combo.id = combo_id;
    combo.width = 120;
    combo.shown = c.shown;
    Rect box;
    const FrameResult f = d.frame([&](Region& root) {
      root.style_mut().wrap_mode = c.mode;
      box = gui::combo(root, combo, [](ComboList&) {}).response.rect;
    });
    const shape::Text* text = nullptr;
    for (const ClippedShape& s : f.shapes) {
      if (const auto* t = std::get_if<shape::Text>(&s.shape); t != nullptr && t->galley) text = t;
    }
    ASSERT_NE(text, nullptr) << c.name;
    const Galley& g = *text->galley;
    EXPECT_EQ(g.elided, c.elided) << c.name;
    ASSERT_FALSE(g.rows.empty()) << c.name;
    EXPECT_EQ(g.rows.size(), 1u) << c.name;
    if (c.elided) {
      EXPECT_EQ(g.rows.front().glyphs.back().ch, U'\u2026') << c.name;
      // All of it stands clear of the arrow at the button's right end.
      EXPECT_LT(text->pos.x + g.size().x, box.max.x - box.height() * 0.5f) << c.name;
    }
    EXPECT_EQ(d.ctx().last_access_tree().find(combo_id)->value, c.shown) << c.name;
  }
}

TEST(Combo, ClickOpensPointerPickClosesAndReportsIt) {
  FrameDriver d;
  Picker p;
  open_by_click(d, p);
  ASSERT_EQ(p.option_rects.size(), 3u);
  EXPECT_GE(p.option_rects[0].min.y, p.out.response.rect.max.y);  // below the button
  EXPECT_EQ(p.option_rects[0].width(), 160);
  const auto frames = d.click(centre_of(p.option_rects[2]), std::ref(p));
  EXPECT_EQ(p.current, 2);
  EXPECT_FALSE(open(d));
  d.frame(std::ref(p));
  EXPECT_FALSE(p.out.list_shown);
  const AccessNode* node = d.ctx().last_access_tree().find(combo_id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, Role::ComboBox);
  EXPECT_EQ(node->value, "Option 2");
  EXPECT_EQ(node->expanded, false);
}

// Escape with the list open closes it, gives the focus to the button and is invisible
// to code later in the frame; with the list closed it passes through.
TEST(Combo, EscapeWithTheListOpenIsTaken) {
  FrameDriver d;
  Picker p;
  open_by_click(d, p);
  d.key(Key::Escape, true);
  d.frame(std::ref(p));
  EXPECT_TRUE(p.out.escape_taken);
  EXPECT_TRUE(p.out.list_shown == false || !open(d));
  EXPECT_FALSE(p.escape_seen_later);
  EXPECT_EQ(d.ctx().focused_id(), combo_id);
  d.key(Key::Escape, false);
  d.frame(std::ref(p));
  EXPECT_FALSE(open(d));

  d.key(Key::Escape, true);
  d.frame(std::ref(p));
  EXPECT_FALSE(p.out.escape_taken);
  EXPECT_TRUE(p.escape_seen_later);
}

TEST(Combo, KeyboardPickClosesOnlyWhenAsked) {
  for (const bool close : {false, true}) {
    FrameDriver d;
    Picker p;
    p.combo.close_on_keyboard_pick = close;
    open_by_click(d, p);
    d.ctx().request_focus(p.option_ids[1]);
    d.frame(std::ref(p));
    d.key(Key::Enter, true);
    d.frame(std::ref(p));
    ASSERT_TRUE(p.last_pick) << close;
    EXPECT_TRUE(p.last_pick->by_keyboard) << close;
    EXPECT_EQ(p.current, 1) << close;
    EXPECT_EQ(open(d), !close) << close;
    if (close) {
      EXPECT_EQ(d.ctx().focused_id(), combo_id);
    }
    d.key(Key::Enter, false);
    d.frame(std::ref(p));
  }
}

// Space or Enter on the focused button opens the list; the list's height is capped.
TEST(Combo, KeysOpenAndTheListHeightIsCapped) {
  FrameDriver d;
  Picker p;
  p.options = 40;
  p.combo.max_list_height = 100;
  d.frame(std::ref(p));
  d.tap(Key::Tab, std::ref(p));
  ASSERT_EQ(d.ctx().focused_id(), combo_id);
  d.tap(Key::Space, std::ref(p));
  EXPECT_TRUE(open(d));
  d.frames(3, std::ref(p));
  const auto list = area_last_rect(d.ctx(), combo_id.with("zorl_combo_list"));
  ASSERT_TRUE(list);
  EXPECT_LE(list->height(), 100.5f);
  EXPECT_GT(list->height(), 50);
}

// With the list open, Down and Up walk the options from the selected one, the option
// reached is marked and outlined, and Space picks it; the focused button shows it is.
TEST(Combo, ArrowsWalkTheOpenListAndTheReachedOptionShows) {
  FrameDriver d;
  Picker p;
  p.current = 1;
  d.frame(std::ref(p));
  const auto button_stroke = [&](const FrameResult& f) {
    for (const ClippedShape& c : f.shapes) {
      if (const auto* r = std::get_if<shape::Rect>(&c.shape); r != nullptr && r->rect == p.out.response.rect) {
        if (r->stroke.width > 0) return r->stroke;
      }
    }
    return Stroke{};
  };
  const Stroke idle = button_stroke(d.frame(std::ref(p)));
  d.tap(Key::Tab, std::ref(p));
  ASSERT_EQ(d.ctx().focused_id(), combo_id);
  EXPECT_NE(button_stroke(d.frame(std::ref(p))), idle);  // focus shows on the button
  d.tap(Key::Space, std::ref(p));
  d.frames(3, std::ref(p));
  ASSERT_TRUE(open(d));
  struct Step {
    Key key;
    int reached;
  };
  for (const Step s : {Step{Key::Down, 1}, Step{Key::Down, 2}, Step{Key::Down, 2}, Step{Key::Up, 1},
                       Step{Key::Up, 0}, Step{Key::Up, 0}}) {
    d.tap(s.key, std::ref(p));
    const FrameResult f = d.frame(std::ref(p));
    ASSERT_EQ(d.ctx().focused_id(), p.option_ids[static_cast<std::size_t>(s.reached)]) << s.reached;
    int outlined = 0;
    for (const ClippedShape& c : f.shapes) {
      if (const auto* r = std::get_if<shape::Rect>(&c.shape)) {
        if (r->rect == p.option_rects[static_cast<std::size_t>(s.reached)] && r->stroke.width > 0) ++outlined;
      }
    }
    EXPECT_EQ(outlined, 1) << s.reached;
  }
  EXPECT_EQ(p.current, 1);  // walking picks nothing
  d.tap(Key::Down, std::ref(p));
  d.tap(Key::Space, std::ref(p));
  EXPECT_EQ(p.current, 1);
  d.tap(Key::Down, std::ref(p));
  d.tap(Key::Space, std::ref(p));
  EXPECT_EQ(p.current, 2);
}

}  // namespace
}  // namespace zorl::gui
