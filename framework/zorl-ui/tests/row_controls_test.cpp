/*
 * Drives text editors, text boxes and dropdowns through a frame driver without a window. A test
 * draws once to learn a control's id and rectangle, queues clicks, keys or text, and draws again
 * so that the control can act on them. Results are read from the response, the access tree, the
 * context's memory, the painted shapes and the registry. The tokens in force are set for the
 * length of a test or a loop pass, and most cases take a new driver so that focus and memory do
 * not carry over.
 */
#include "zorl/ui/row_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/value_focus.hpp"

namespace zorl::ui::fields {
namespace {

using gui::Vec2;
using theme::Tokens;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

using test_support::TokensInForce;
using test_support::in_frame;
using test_support::published_rect;

Vec2 centre(const Response& r) { return {(r.rect.min.x + r.rect.max.x) / 2, (r.rect.min.y + r.rect.max.y) / 2}; }

TEST(TextInput, MarginsFromTheRiseAndTheReserve) {
  struct Rise {
    float rise;
    int top, bottom;
  };
  // The margins fit twice the rise, rounded and capped at 24. A positive rise goes to the bottom
  // (3 gives 6) and a negative one to the top (-0.3 gives 0.6, so 1; -20 gives 40, so 24). NaN
  // gives no margin.
  for (const Rise c : {Rise{3, 0, 6}, Rise{-20, 24, 0}, Rise{0.2f, 0, 0}, Rise{12.3f, 0, 24}, Rise{nan, 0, 0},
                       Rise{-0.3f, 1, 0}}) {
    const gui::TextMargins got = rise_margins(c.rise);
    EXPECT_EQ(got.top, c.top) << c.rise;
    EXPECT_EQ(got.bottom, c.bottom) << c.rise;
  }
  struct Reserve {
    float margin, reserve;
    int right;
  };
  // The reserve is added to the margin and the sum kept to at most 127: 9 + 24 = 33, but 126 + 5 =
  // 131 becomes 127. A negative or NaN reserve adds nothing, and 9.4 comes back as 9.
  for (const Reserve c : {Reserve{9, 24, 33}, Reserve{9, 0, 9}, Reserve{9, -5, 9}, Reserve{9, nan, 9},
                          Reserve{9, 200, 127}, Reserve{126, 5, 127}, Reserve{9, 0.4f, 9}}) {
    EXPECT_EQ(reserved_right_margin(c.margin, c.reserve), c.right) << c.margin << " + " << c.reserve;
  }
  // Four characters of one, two, three and four UTF-8 bytes: 10 bytes in all, counted as 4.
  EXPECT_EQ(scalar_count("a\u00e9\u4e2d\U0001f600"), 4u);
}

// Focus the editor with a click, type, then end with `finish`.
struct EditorRun {
  std::vector<EditorResult> results;
  std::string text;
};

// Types the same text three times and ends the edit in a different way each time. The text is kept
// in all three cases, while submitted is expected just for Enter, so losing the focus to a click
// must not count as submitting.
TEST(Editor, SubmittedOnlyWhenEnterTakesTheFocusAway) {
  TokensInForce force(Tokens::light());
  enum class End { Enter, ClickElsewhere, Nothing };
  for (const End end : {End::Enter, End::ClickElsewhere, End::Nothing}) {
    gui::FrameDriver driver;
    std::string text;
    EditorResult last;
    // Gathered with |= over all frames, because last is overwritten on each draw and a flag raised
    // in one frame would be lost by the next.
    bool submitted = false, changed = false;
    const auto draw = [&](Region& ui) {
      last = editor_reserving(ui, text, "hint", false, 0);
      submitted |= last.submitted;
      changed |= last.changed;
    };
    in_frame(driver, draw);
    // click hands over the root region, not a column, so the lambda clears the registry and lays
    // out a 300 wide column itself before it draws.
    driver.click(centre(last.response), [&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{0, 0}, {300, 600}}, gui::Layout::down());
      draw(*column);
    });
    ASSERT_TRUE(driver.ctx().has_focus(last.response.id));
    driver.text("abc");
    in_frame(driver, draw);
    EXPECT_TRUE(changed);
    if (end == End::Enter) {
      driver.key(gui::Key::Enter, true);
      in_frame(driver, draw);
      driver.key(gui::Key::Enter, false);
      in_frame(driver, draw);
    } else if (end == End::ClickElsewhere) {
      // A point inside the column but far below the one editor, so the press takes the focus away
      // without any key.
      driver.move_to({150, 500}).press();
      in_frame(driver, draw);
      driver.release();
      in_frame(driver, draw);
    } else {
      in_frame(driver, draw);
    }
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(submitted, end == End::Enter) << int(end);
  }
}

// Follows the list of value fields that editors add to, then the access nodes, then the notes kept
// about the focused editor. The value list exists when someone else has created it; an editor
// finding none must not make one.
TEST(Editor, NotesFocusValueFieldsAndAnnouncesItsLabel) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  // The second text is three bytes but two characters, so the counts of 2 expected below show that
  // characters are counted and not bytes.
  std::string a = "12", b = "x\u00e9";
  EditorResult ra, rb;
  bool disabled = false;
  const auto draw = [&](Region& ui) {
    layout::named_control(ui, "Width", [&](Region& in) { ra = editor_reserving(in, a, "", true, 0); });
    // The second editor sits in a region of its own, so that it can be disabled without disabling
    // the first.
    auto off = ui.child(gui::Layout::down());
    if (disabled) off->disable();
    rb = editor_reserving(*off, b, "", true, 0);
  };
  // Without a list nothing creates one.
  in_frame(driver, draw);
  EXPECT_EQ(driver.ctx().memory().find_temp<ValueFields>(value_fields_id()), nullptr);
  driver.ctx().memory().temp<ValueFields>(value_fields_id());
  in_frame(driver, draw);
  EXPECT_EQ(*driver.ctx().memory().find_temp<ValueFields>(value_fields_id()),
            (ValueFields{{ra.response.id, 2}, {rb.response.id, 2}}));
  // Emptied so that whatever is found after the next frame was noted in that frame.
  driver.ctx().memory().temp<ValueFields>(value_fields_id()).clear();
  disabled = true;
  in_frame(driver, draw);
  EXPECT_EQ(*driver.ctx().memory().find_temp<ValueFields>(value_fields_id()), (ValueFields{{ra.response.id, 2}}));

  const gui::AccessNode* named = driver.ctx().last_access_tree().find(ra.response.id);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->role, gui::Role::TextInput);
  EXPECT_EQ(named->label, "Width");
  EXPECT_EQ(named->value, "12");
  EXPECT_EQ(driver.ctx().last_access_tree().find(rb.response.id)->label, "");

  // The second editor is still disabled here. It stays out of the value list, yet once it has the
  // focus it is reported as the focused text with its count of 2.
  driver.ctx().request_focus(rb.response.id);
  in_frame(driver, draw);
  in_frame(driver, draw);
  const auto* focused = keyboard_focus::focused_text(driver.ctx());
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->id, rb.response.id);
  EXPECT_EQ(focused->count, 2u);
  EXPECT_EQ(*driver.ctx().memory().find_temp<WidgetId>(focused_editor_id()), rb.response.id);
}

// A note is expected while the typed text ends in the start of a unit, and none once the unit is
// complete. Enter ends the edit, so the same "12 m" then leaves no note.
TEST(Editor, NumericEditorNotesAPartlyTypedUnit) {
  TokensInForce force(Tokens::light());
  struct Case {
    std::string typed;
    bool enter;
    bool noted;
  };
  for (const Case& c : {Case{"12 m", false, true}, Case{"12 mm", false, false}, Case{"(1+2) c", false, true},
                        Case{"12 m", true, false}}) {
    gui::FrameDriver driver;
    // Installed into each new driver's context before the first draw, as the expression language
    // belongs to the context and not to the editor.
    install_expressions(driver.ctx(), std::make_shared<expr::Language>());
    std::string text;
    EditorResult r;
    const auto draw = [&](Region& ui) { r = editor_reserving(ui, text, "", true, 0); };
    in_frame(driver, draw);
    driver.ctx().request_focus(r.response.id);
    in_frame(driver, draw);
    driver.text(c.typed);
    in_frame(driver, draw);
    if (c.enter) {
      driver.key(gui::Key::Enter, true);
      in_frame(driver, draw);
    }
    in_frame(driver, draw);
    const auto* note = driver.ctx().memory().find_temp<value_focus::NumericEdit>(value_focus::numeric_edit_id());
    // Both the id and the whole text are compared, so a note left from another editor or from an
    // earlier state of the text does not pass.
    const bool noted = note != nullptr && note->id == r.response.id && note->text == c.typed;
    EXPECT_EQ(noted, c.noted) << c.typed << (c.enter ? " + Enter" : "");
  }
}

TEST(TextBox, RowsWidthAndFill) {
  gui::FrameDriver driver;
  for (const bool bevel : {false, true}) {
    const Tokens t = bevel ? test_support::with_bevel(Tokens::light()) : Tokens::light();
    TokensInForce force(t);
    std::string one = "a", three = "b";
    Response single, multi, wide;
    const auto draw = [&](Region& ui) {
      // The column drawn below is 80 wide, so the requested 120 is cut to 80. Zero rows still
      // gives an ordinary one-line box of control height, announced as a single-line input.
      single = text_box(ui, one, {.width = 120.0f, .rows = 0});
      multi = text_box(ui, three, {.rows = 3});
      wide = text_box(ui, one, {});
    };
    in_frame(driver, draw, 80);
    const gui::FrameResult frame = in_frame(driver, draw, 80);
    EXPECT_FLOAT_EQ(single.rect.width(), 80);
    EXPECT_FLOAT_EQ(single.rect.height(), theme::measure::control_height(t));
    EXPECT_FLOAT_EQ(wide.rect.width(), 80);
    EXPECT_GT(multi.rect.height(), single.rect.height());
    EXPECT_EQ(driver.ctx().last_access_tree().find(multi.id)->role, gui::Role::MultilineTextInput);
    EXPECT_EQ(driver.ctx().last_access_tree().find(single.id)->role, gui::Role::TextInput);
    bool field_fill = false;
    for (const auto& s : frame.shapes) {
      if (const auto* rect = std::get_if<gui::shape::Rect>(&s.shape)) {
        // The expected fill depends on the theme: field when it has a bevel, control_fill when it
        // has none.
        if (rect->fill == (bevel ? t.field : t.control_fill)) field_fill = true;
      }
    }
    EXPECT_TRUE(field_fill) << bevel;
  }
  // hinted puts an absent weak colour back as absent.
  driver.frame([&](Region& root) {
    // Starts with no weak colour at all, so that putting back a default colour instead of the
    // absent value would be noticed.
    root.style_mut().visuals.weak_text_color.reset();
    const int got = hinted(root, theme::from_rgb(0x102030), [](Region& ui) {
      EXPECT_EQ(ui.style().visuals.weak_text_color, theme::from_rgb(0x102030));
      return 7;
    });
    EXPECT_EQ(got, 7);
    EXPECT_FALSE(root.style().visuals.weak_text_color.has_value());
  });
}

// ---- dropdowns ----

std::vector<std::string> numbered(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("Option " + std::to_string(i));
  return out;
}


// Opens a list of 20 options and checks its names, its height limit and its access node. Escape
// must then close the list, return the focus to the button and leave the chosen index at 3.
TEST(Dropdown, OpenListIsCappedPublishedAndEscapeFocusesTheButton) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  const auto options = numbered(20);
  std::size_t index = 3;
  Response r;
  std::size_t escapes_seen_later = 0;
  const auto draw = [&](Region& ui) {
    layout::named_control(ui, "Kind", [&](Region& in) { r = dropdown(in, "kind", index, options); });
    // Runs after the dropdown in the same frame, so it sees just the events that the dropdown left
    // in the queue. An Escape found here would also reach whatever else is drawn later, which is
    // why the count must stay 0.
    for (const auto& e : ui.ctx().events()) {
      if (const auto* k = std::get_if<gui::event::Key>(&e); k && k->pressed && k->key == gui::Key::Escape) {
        ++escapes_seen_later;
      }
    }
  };
  in_frame(driver, draw);
  driver.click(centre(r), [&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {300, 600}}, gui::Layout::down());
    draw(*column);
  });
  const gui::FrameResult open = in_frame(driver, draw);
  ASSERT_TRUE(published_rect("dialog:Kind:Option 0").has_value());
  // The last option has a published rectangle as well, although the height of the list is capped.
  ASSERT_TRUE(published_rect("dialog:Kind:Option 19").has_value());
  // The options are painted clipped to a list at most 14 × space_24 high.
  std::size_t option_texts = 0;
  for (const auto& s : open.shapes) {
    const auto* text = std::get_if<gui::shape::Text>(&s.shape);
    if (text == nullptr || !text->galley->text.starts_with("Option ")) continue;
    ++option_texts;
    EXPECT_LE(s.clip.height(), 14 * theme::measure::space_24(Tokens::get()));
  }
  EXPECT_GT(option_texts, 1u);
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::ComboBox);
  EXPECT_EQ(node->label, "Kind");
  EXPECT_EQ(node->value, "Option 3");

  driver.key(gui::Key::Escape, true);
  in_frame(driver, draw);
  driver.key(gui::Key::Escape, false);
  in_frame(driver, draw);
  EXPECT_EQ(escapes_seen_later, 0u);
  EXPECT_TRUE(driver.ctx().has_focus(r.id));
  EXPECT_FALSE(published_rect("dialog:Kind:Option 0").has_value());
  EXPECT_EQ(index, 3u);
}

// One tip for three labels shows that the tips may be fewer than the options. With a label of two
// spaces the button is announced by its shown text, while the published names keep the spaces, as
// in "dialog:  :Beta".
TEST(Dropdown, ListReportsPicksTipsAndBlankLabels) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  const std::vector<std::string> labels{"Alpha", "Beta", "Gamma"};
  const std::vector<std::string> tips{"first"};
  Picked p;
  std::optional<std::size_t> picked;
  const auto draw = [&](Region& ui) {
    layout::named_control(ui, "  ", [&](Region& in) {
      p = dropdown_list(in, "list", "A very long shown text that cannot fit", 90, labels, tips, std::nullopt);
    });
    // p is replaced on each draw, so a pick is copied out in the frame that reports it.
    if (p.picked) picked = p.picked;
  };
  const auto root_draw = [&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {300, 600}}, gui::Layout::down());
    draw(*column);
  };
  in_frame(driver, draw);
  EXPECT_FLOAT_EQ(p.response.rect.width(), 90);
  EXPECT_EQ(driver.ctx().last_access_tree().find(p.response.id)->label, "A very long shown text that cannot fit");
  driver.click(centre(p.response), root_draw);
  in_frame(driver, draw);
  const auto beta = published_rect("dialog:  :Beta");
  ASSERT_TRUE(beta.has_value());
  driver.click({(beta->min.x + beta->max.x) / 2, (beta->min.y + beta->max.y) / 2}, root_draw);
  EXPECT_EQ(picked, std::optional<std::size_t>(1));
}

// With keyboard_close false (every framework caller) a keyboard pick sets the index and
// leaves the list open; with it true the list closes, the button is focused and the
// Enter is taken.
TEST(Dropdown, KeyboardPicks) {
  TokensInForce force(Tokens::light());
  const std::vector<std::string> labels{"Alpha", "Beta", "Gamma"};
  for (const bool close : {false, true}) {
    gui::FrameDriver driver;
    std::size_t index = 0;
    Response r;
    bool changed = false, enter_seen_later = false;
    const auto draw = [&](Region& ui) {
      layout::named_control(ui, "Kind", [&](Region& in) { r = dropdown_indexed(in, "kind", index, labels, close); });
      changed |= r.changed;
      for (const auto& e : ui.ctx().events()) {
        if (const auto* k = std::get_if<gui::event::Key>(&e); k && k->pressed && k->key == gui::Key::Enter) {
          enter_seen_later = true;
        }
      }
    };
    in_frame(driver, draw);
    driver.click(centre(r), [&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{0, 0}, {300, 600}}, gui::Layout::down());
      draw(*column);
    });
    in_frame(driver, draw);
    const auto beta = published_rect("dialog:Kind:Beta");
    ASSERT_TRUE(beta.has_value());
    // The option's id is not handed out, so it is found through the response whose rectangle
    // equals the published one. It is then focused directly, without stepping through the list
    // with keys.
    std::optional<WidgetId> option;
    for (const auto& resp : driver.ctx().last_responses()) {
      if (resp.rect == *beta) option = resp.id;
    }
    ASSERT_TRUE(option.has_value());
    driver.ctx().request_focus(*option);
    in_frame(driver, draw);
    driver.key(gui::Key::Enter, true);
    in_frame(driver, draw);
    EXPECT_EQ(index, 1u) << close;
    EXPECT_TRUE(changed) << close;
    // Just the closing form promises to take the Enter, so nothing is asserted about the event for
    // the other form.
    if (close) {
      EXPECT_FALSE(enter_seen_later);
    }
    driver.key(gui::Key::Enter, false);
    in_frame(driver, draw);
    // Looked up after the frame that handles the key release, by which time a closed list no
    // longer publishes its options.
    EXPECT_EQ(published_rect("dialog:Kind:Beta").has_value(), !close) << close;
    if (close) {
      EXPECT_TRUE(driver.ctx().has_focus(r.id));
    }
  }
}

}  // namespace
}  // namespace zorl::ui::fields
