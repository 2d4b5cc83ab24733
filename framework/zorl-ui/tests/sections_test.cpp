/*
 * Checks collapsible sections, summary cards, plain headings and dividers by drawing them in a
 * frame driver. Layout is read from the registry and the painted shapes, and meaning from the
 * access tree. Open flags live in the driver's memory under an id, so a test that needs a fresh
 * state makes a new driver, and one that tests remembering carries the memory over. A click is
 * handled in the frame of the release, and many checks depend on which part of the section already
 * shows the change in that frame. The expected positions are built from the measuring helpers at
 * the top.
 */
#include "zorl/ui/sections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/memory_form.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/disclosure.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::sections {
namespace {

using theme::Tokens;
namespace m = theme::measure;

using test_support::TokensInForce;
using test_support::all_of;
using test_support::click_at;
using test_support::in_frame;
using test_support::published_rect;

// One fixed id for the sections drawn by most tests. It is also the key of the stored open flag,
// so two sections drawn with it in one driver would open and close together.
const WidgetId stitches = WidgetId::named("test_section_stitches");

// The one frame's chevron: whether it points down, or none when no chevron was painted.
std::optional<bool> chevron_open(const gui::FrameResult& f, const gui::Rect& row) {
  const float chevron = m::chevron_size(Tokens::get());
  const gui::Vec2 centre{row.min.x + chevron * 0.5f, (row.min.y + row.max.y) * 0.5f};
  for (const auto& p : all_of<gui::shape::Path>(f)) {
    if (p.points.size() != 3) continue;
    // The painted points are compared exactly with those chevron_points gives for each state, with
    // the centre half a chevron in from the left edge. The row passed in must therefore be the
    // published one from the same layout.
    for (const bool open : {false, true}) {
      const disclosure::ChevronPoints want = disclosure::chevron_points(centre, chevron, open);
      if (p.points[0] == want.a && p.points[1] == want.b && p.points[2] == want.c) return open;
    }
  }
  return std::nullopt;
}

// Finds rules by their colour alone. Another segment painted in dialog_rule would be counted too,
// so the tests that check the number of rules draw nothing else of that colour.
std::vector<gui::shape::Segment> rules(const gui::FrameResult& f) {
  std::vector<gui::shape::Segment> out;
  for (const auto& s : all_of<gui::shape::Segment>(f)) {
    if (s.stroke.color == Tokens::get().dialog_rule) out.push_back(s);
  }
  return out;
}

// Returns the first match in the order of the shapes. The painted text is what is matched, so
// captions have to be looked up in upper case and summaries as they were given.
std::optional<gui::shape::Text> text_starting(const gui::FrameResult& f, std::string_view start) {
  for (const auto& t : all_of<gui::shape::Text>(f)) {
    if (t.galley->text.starts_with(start)) return t;
  }
  return std::nullopt;
}

// The pointer leads into the driver's last access tree, so it has to be fetched again after each
// further frame.
const gui::AccessNode* node_with(gui::FrameDriver& driver, gui::Role role) {
  for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
    if (n.role == role) return &n;
  }
  return nullptr;
}

// The caption's width as the heading measures it in a frame: tracked, rounded up to a point.
float caption_width(gui::FrameDriver& driver, std::string_view title) {
  const Tokens t = Tokens::get();
  gui::TextFormat format{::zorl::look::fonts::semibold(t.size_05)};
  format.letter_spacing = m::tracking(t) * t.size_05;
  float w = 0;
  // caption_of is measured and not the title, because upper case changes the width and can change
  // the length too, as with ß, which becomes SS.
  in_frame(driver, [&](Region& ui) { w = std::ceil(gui::layout(ui.ctx(), caption_of(title), format)->size().x); });
  return w;
}

float chip_width(gui::FrameDriver& driver, std::string_view count) {
  float w = 0;
  in_frame(driver, [&](Region& ui) { w = metrics::label_width(ui, count); });
  return w + m::space_12(Tokens::get());
}

// ---- the heading row ----

TEST(SectionHeading, RowHeightFollowsTheDensityAndDenseBodiesSpaceTheirItemsSix) {
  TokensInForce force(Tokens::light());
  struct Case {
    SectionDensity density;
    float height;
  };
  // The value 7 is not one of the named densities and must behave as Spacious, with a row 30 high.
  for (const Case& c : {Case{SectionDensity::Regular, 28}, Case{SectionDensity::Dense, 24},
                        Case{SectionDensity::Spacious, 30}, Case{density_of(7), 30}}) {
    gui::FrameDriver driver;
    gui::Rect first;
    gui::Rect second;
    in_frame(driver, [&](Region& ui) {
      // Two items are allocated so that both gaps can be measured: the one between the row and the
      // body, and the one between items of the body.
      section_with(ui, stitches, "Stitches", true, std::nullopt, c.density, [&](Region& body) {
        first = body.allocate({10, 10}, gui::Sense::hover()).rect;
        second = body.allocate({10, 10}, gui::Sense::hover()).rect;
      });
    });
    const auto row = published_rect("dialog:section:Stitches");
    ASSERT_TRUE(row);
    const std::string what = std::to_string(static_cast<int>(c.density));
    EXPECT_EQ(row->min.y, 2) << what;  // the space before a section, with no item spacing after it
    EXPECT_EQ(row->height(), c.height) << what;
    EXPECT_EQ(row->width(), 300) << what;
    const float spacing = driver.ctx().style().spacing.item_spacing.y;
    // If the style's own spacing were 6, the dense case would pass without the section changing
    // anything.
    ASSERT_NE(spacing, 6);
    EXPECT_EQ(first.min.y, row->max.y + spacing) << what;  // the body runs right under the row
    EXPECT_EQ(second.min.y - first.max.y, c.density == SectionDensity::Dense ? 6 : spacing) << what;
  }
  EXPECT_EQ(density_of(0), SectionDensity::Regular);
  EXPECT_EQ(density_of(1), SectionDensity::Dense);
  EXPECT_EQ(density_of(255), SectionDensity::Spacious);
}

// The title contains ß, whose upper case is two letters, so the caption is longer than the title.
// Published names and the announcement must keep the title as written, with ", 3" added to the
// label when there is a count.
TEST(SectionHeading, CaptionUpperCaseWhileNamesAndAnnouncementKeepTheTitlesCase) {
  TokensInForce force(Tokens::light());
  const std::string title = "Straße und Naht";
  struct Case {
    std::optional<std::string_view> count;
    bool open;
    std::string label;
  };
  for (const Case& c : {Case{std::nullopt, false, title}, Case{"3", true, title + ", 3"}}) {
    gui::FrameDriver driver;
    // The caption starts at 16, after the chevron and its gap, and 12 points follow it. Here the
    // chip begins if there is a count, and otherwise the rule.
    const float caption_end = 16 + caption_width(driver, title) + 12;
    const float chip = c.count ? chip_width(driver, *c.count) : 0;
    const auto draw = [&](Region& ui) {
      section_with(ui, stitches, title, c.open, c.count, SectionDensity::Spacious, [](Region&) {});
    };
    const auto f = in_frame(driver, draw);
    const auto caption = text_starting(f, "STRASSE UND NAHT");
    ASSERT_TRUE(caption) << c.label;
    EXPECT_EQ(caption->galley->text, "STRASSE UND NAHT");
    EXPECT_EQ(caption->color, Tokens::get().form_dim);
    EXPECT_EQ(caption->pos.x, 16) << "chevron and item gap";
    const auto row = published_rect("dialog:section:" + title);
    ASSERT_TRUE(row) << c.label;
    EXPECT_EQ(registry::handle_at("dialog:section:" + title), gui::centre_of(*row));

    const gui::AccessNode* node = node_with(driver, gui::Role::DisclosureTriangle);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->label, c.label);
    EXPECT_EQ(node->expanded, c.open);
    EXPECT_EQ(node->selected, c.open);
    EXPECT_FALSE(node->disabled);
    EXPECT_TRUE(node->focusable);

    // The rule runs from the end of the content, 12 after the caption or the chip.
    const float cy = (row->min.y + row->max.y) * 0.5f;
    float end = caption_end;
    const auto chip_rect = published_rect("dialog:section:" + title + ":count");
    EXPECT_EQ(chip_rect.has_value(), c.count.has_value()) << c.label;
    if (chip_rect) {
      EXPECT_EQ(chip_rect->min.x, end);
      EXPECT_EQ(chip_rect->width(), chip);
      // The chip is 20 high and centred on the row, so its top lies 10 above the middle.
      EXPECT_EQ(chip_rect->min.y, cy - 10);
      EXPECT_EQ(chip_rect->height(), 20);
      end = chip_rect->max.x + 12;
    }
    const auto lines = rules(f);
    ASSERT_EQ(lines.size(), 1u) << c.label;
    EXPECT_EQ(lines[0].a, (gui::Vec2{end, cy})) << c.label;
    EXPECT_EQ(lines[0].b, (gui::Vec2{300, cy})) << c.label;
    EXPECT_EQ(chevron_open(f, *row), c.open) << c.label;
  }
}

// As the row gets narrower, things give way in a fixed order: first the rule, then the caption,
// and last the chip. The chip must stay inside the row at each width.
TEST(SectionHeading, NarrowRowsCutTheCaptionFirstThenNarrowTheChip) {
  TokensInForce force(Tokens::light());
  const std::string title = "Embroidery settings";
  gui::FrameDriver measure;
  const float caption = caption_width(measure, title);
  const float chip = chip_width(measure, "12");
  ASSERT_GT(caption, 40);
  struct Case {
    const char* what;
    float width;
    bool cut;
    float chip_left;
    float chip_width;
    bool rule;
  };
  const float reserve = 12 + chip;
  // In the second case the caption keeps half its width, and the chip then ends exactly at the
  // right edge, leaving no rule. In the third the caption has no room, so the chip starts at 16 +
  // 0 + 12 = 28 with half its width. At 20 wide even that start lies outside, so the chip is held
  // at 20 with no width.
  const std::vector<Case> cases{
      {"everything fits", 300, false, 16 + caption + 12, chip, true},
      {"the caption gives way", 16 + reserve + std::floor(caption / 2), true, 16 + std::floor(caption / 2) + 12, chip,
       false},
      {"the chip is narrowed", 28 + chip / 2, true, 28, chip / 2, false},
      {"nothing is left for the chip", 20, true, 20, 0, false},
  };
  for (const Case& c : cases) {
    gui::FrameDriver driver;
    const auto f = in_frame(
        driver,
        [&](Region& ui) { section_with(ui, stitches, title, false, "12", SectionDensity::Regular, [](Region&) {}); },
        c.width);
    const auto caption_text = text_starting(f, "EMBROIDERY");
    ASSERT_TRUE(caption_text) << c.what;
    EXPECT_EQ(caption_text->galley->elided, c.cut) << c.what;
    const auto chip_rect = published_rect("dialog:section:" + title + ":count");
    // The count is published even when it has no width left, so a missing rectangle is a failure
    // here and not a sign of a narrow row.
    ASSERT_TRUE(chip_rect) << c.what;
    EXPECT_FLOAT_EQ(chip_rect->min.x, c.chip_left) << c.what;
    EXPECT_FLOAT_EQ(chip_rect->width(), c.chip_width) << c.what;
    EXPECT_LE(chip_rect->max.x, c.width) << c.what;
    EXPECT_EQ(rules(f).size(), c.rule ? 1u : 0u) << c.what;
  }
}

TEST(SectionHeading, ACaptionWithRoomToSpareIsNeverCut) {
  // In the product's own faces, whose advances are fractions of a point: the width the
  // caption is measured at must hold it however its glyphs snap to pixels.
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  ASSERT_TRUE(driver.ctx().fonts().set_definitions(look::fonts()));
  in_frame(driver, [](Region&) {});
  for (const char* title : {"Hoop", "Thread", "Path", "Shape", "Satin column", "Underlay", "Applique stages",
                            "How it sews", "Stitch type", "Sequence", "Lettering", "Artwork", "Fabric and thread",
                            "Joining objects", "Keyboard shortcuts", "In this group", "Arrange", "Combine shapes",
                            "Job", "Machine", "Output", "Saved styles", "Plain stitches", "Stitch settings"}) {
    // Cards and sections are both tried, since a card starts its caption at another inset and has
    // a summary in place of the count.
    for (const bool card : {false, true}) {
      const auto f = in_frame(driver, [&](Region& ui) {
        if (card) {
          section_summary(ui, "card", title, true, "", [](Region&) {});
        } else {
          section_with(ui, stitches, title, true, "12", SectionDensity::Spacious, [](Region&) {});
        }
      });
      // Two letters are enough to find the caption, so one that was cut would still be found here
      // and then fail on the elided check with its title named.
      const auto caption = text_starting(f, caption_of(title).substr(0, 2));
      ASSERT_TRUE(caption) << title;
      EXPECT_FALSE(caption->galley->elided) << title << (card ? " card" : " section");
      EXPECT_EQ(caption->galley->text, caption_of(title));
    }
  }
}

TEST(SectionHeading, UnboundedOrUndefinedWidthsGiveZeroWideRowsAndDividers) {
  TokensInForce force(Tokens::light());
  for (const float width : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    gui::FrameDriver driver;
    driver.frame([&](Region& root) {
      registry::clear_handles();
      // The column is built by hand because the width under test is infinite or NaN. Each kind of
      // row must then publish a width of 0 and not pass the bad number on; the section row keeps
      // its height of 28.
      auto column = root.child_at({{0, 0}, {width, 600}}, gui::Layout::down());
      section_with(*column, stitches, "Stitches", false, "4", SectionDensity::Regular, [](Region&) {});
      section_summary(*column, "card_thread", "Thread", false, "Madeira 1147", [](Region&) {});
      section_heading(*column, "Keys");
      divider(*column, "hairline");
    });
    for (const char* name : {"dialog:section:Stitches", "dialog:section:Thread", "dialog:heading:Keys",
                             "dialog:divider:hairline"}) {
      const auto rect = published_rect(name);
      ASSERT_TRUE(rect) << name;
      EXPECT_EQ(rect->width(), 0) << name;
    }
    EXPECT_EQ(published_rect("dialog:section:Stitches")->height(), 28);
    EXPECT_FALSE(published_rect("dialog:section:Thread:summary")) << "no room for a summary";
  }
}

// ---- opening and closing ----

TEST(SectionToggle, AClicksFrameShowsTheOldChevronAndTheNewBody) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  int runs = 0;
  std::optional<int> result;
  const auto draw = [&](Region& ui) {
    result = section_with(ui, stitches, "Fill", false, std::nullopt, SectionDensity::Regular, [&](Region&) {
      ++runs;
      return 7;
    });
  };
  auto f = in_frame(driver, draw);
  // Copied, since the registry is cleared between frames while the heading stays where it is for
  // the rest of the test.
  const gui::Rect row = *published_rect("dialog:section:Fill");
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(chevron_open(f, row), false);
  // Move onto the row and press: nothing changes until the release.
  driver.move_to(gui::centre_of(row));
  in_frame(driver, draw);
  driver.press();
  in_frame(driver, draw);
  EXPECT_EQ(runs, 0);
  driver.release();
  // In the frame of the release the body already runs and returns 7, but the chevron and the
  // announced state still show the section closed. They follow in the next frame, when the body
  // runs for the second time.
  f = in_frame(driver, draw);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(chevron_open(f, row), false) << "the clicked frame still shows the closed chevron";
  EXPECT_EQ(node_with(driver, gui::Role::DisclosureTriangle)->expanded, false);
  f = in_frame(driver, draw);
  EXPECT_EQ(chevron_open(f, row), true);
  EXPECT_EQ(node_with(driver, gui::Role::DisclosureTriangle)->expanded, true);
  EXPECT_EQ(runs, 2);

  // Closing: the body is gone in the clicked frame itself.
  click_at(driver, gui::centre_of(row), draw);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(runs, 4) << "the two frames before the release still ran it";
}

// Goes through the ways to toggle in turn on one driver, so each step starts from the state the
// step before left. The secondary button must change nothing, Space opens the section, and a click
// request from assistive technology closes it.
TEST(SectionToggle, KeysAndAccessibilityToggleTheSecondaryButtonDoesNot) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  bool open = false;
  const auto draw = [&](Region& ui) {
    // With a body that returns nothing, the answer is a bool telling whether the section is open.
    // With a body that returns a value it is an optional, as in the test above.
    open = section_with(ui, stitches, "Fill", false, std::nullopt, SectionDensity::Regular, [](Region&) {});
  };
  in_frame(driver, draw);
  const gui::Rect row = *published_rect("dialog:section:Fill");
  const WidgetId id = node_with(driver, gui::Role::DisclosureTriangle)->id;

  // A secondary click leaves it closed.
  driver.move_to(gui::centre_of(row));
  in_frame(driver, draw);
  driver.press(gui::PointerButton::Secondary);
  in_frame(driver, draw);
  driver.release(gui::PointerButton::Secondary);
  in_frame(driver, draw);
  EXPECT_FALSE(open);

  // Focused from the keyboard, the row shows the hover look and Space toggles it.
  driver.move_to({500, 500});
  driver.ctx().request_focus(id);
  auto f = in_frame(driver, draw);
  const auto hover_fills = [&](const gui::FrameResult& frame) {
    int n = 0;
    for (const auto& r : all_of<gui::shape::Rect>(frame)) {
      // The highlight is recognised by its colour and by being one point smaller than the row at
      // the top and the bottom.
      if (r.fill == Tokens::get().hover && r.rect.min.y == row.min.y + 1 && r.rect.max.y == row.max.y - 1) ++n;
    }
    return n;
  };
  EXPECT_EQ(hover_fills(f), 1);
  // The press of Space toggles and its release does not. Acting on both would close the section
  // again, which the second check would show.
  driver.key(gui::Key::Space, true);
  in_frame(driver, draw);
  EXPECT_TRUE(open);
  driver.key(gui::Key::Space, false);
  in_frame(driver, draw);
  EXPECT_TRUE(open);

  // Assistive technology's click closes it again.
  driver.event(gui::event::AccessRequest{gui::AccessAction::Click, id});
  in_frame(driver, draw);
  EXPECT_FALSE(open);
  driver.ctx().clear_focus();
  f = in_frame(driver, draw);
  EXPECT_EQ(hover_fills(f), 0);
}

TEST(SectionToggle, AClosedSectionNeverRunsItsBody) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  int runs = 0;
  // Starts as true, so the false expected at the end must have come from section_with.
  bool answered = true;
  for (int i = 0; i < 5; ++i) {
    in_frame(driver, [&](Region& ui) {
      answered = section_with(ui, stitches, "Fill", false, std::nullopt, SectionDensity::Dense,
                              [&](Region&) { ++runs; });
    });
  }
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(answered);
  // The default is written back every frame, so it is what the next run finds.
  EXPECT_EQ(gui::persisted<bool>(driver.ctx().memory(), stitches), false);
}

// Draws the same lower section twice, first under a closed section and then under an open one
// whose body adds two controls. If ids were numbered through the whole column, those two would
// shift the ids below them, and a focused control would lose its focus.
TEST(SectionToggle, IdsBelongToTheirSectionWhateverOpensAboveIt) {
  TokensInForce force(Tokens::light());
  const WidgetId above = WidgetId::named("test_section_above");
  std::vector<WidgetId> below_ids;
  WidgetId above_id;
  for (const bool open_above : {false, true}) {
    // A new driver for each pass, so that the open flag stored in the first does not override the
    // default given in the second.
    gui::FrameDriver driver;
    in_frame(driver, [&](Region& ui) {
      section_with(ui, above, "Above", open_above, std::nullopt, SectionDensity::Regular, [&](Region& body) {
        above_id = body.allocate({10, 10}, gui::Sense::clicks()).id;
        body.allocate({10, 10}, gui::Sense::clicks());
      });
      section_with(ui, stitches, "Below", true, std::nullopt, SectionDensity::Regular, [&](Region& body) {
        below_ids.push_back(body.allocate({10, 10}, gui::Sense::clicks()).id);
      });
    });
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      // The body's id was pushed during the frame, so inserting before the last element puts the
      // heading ahead of it. After both passes the order is heading, body, heading, body, and
      // entries 0 and 2 as well as 1 and 3 are pairs.
      if (n.role == gui::Role::DisclosureTriangle && n.label == "Below") below_ids.insert(below_ids.end() - 1, n.id);
    }
  }
  ASSERT_EQ(below_ids.size(), 4u);
  EXPECT_EQ(below_ids[0], below_ids[2]) << "a focused heading keeps its id when a section above opens";
  EXPECT_EQ(below_ids[1], below_ids[3]) << "so does a control in the body";
  EXPECT_NE(above_id, below_ids[1]);
}

// Opens a section by a click, writes the memory out as text and loads it into a second driver. The
// section is drawn there with a default of closed, so finding it open shows that the stored choice
// wins over the default.
TEST(SectionToggle, OpenFlagsSurviveARestartAndOutliveTheDefault) {
  TokensInForce force(Tokens::light());
  std::string saved;
  {
    gui::FrameDriver driver;
    const auto draw = [&](Region& ui) {
      section_with(ui, stitches, "Fill", false, std::nullopt, SectionDensity::Regular, [](Region&) {});
    };
    in_frame(driver, draw);
    click_at(driver, gui::centre_of(*published_rect("dialog:section:Fill")), draw);
    saved = driver.ctx().memory().to_text();
  }
  auto loaded = gui::Memory::from_text(saved);
  ASSERT_TRUE(loaded);
  gui::FrameDriver restarted;
  // Has to happen before the first frame. Drawing first would write the default into the new
  // driver's own memory.
  restarted.ctx().set_memory(std::move(loaded->memory));
  int runs = 0;
  bool open = false;
  in_frame(restarted, [&](Region& ui) {
    open = section_with(ui, stitches, "Fill", false, std::nullopt, SectionDensity::Regular, [&](Region&) { ++runs; });
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(runs, 1);
}

// ---- cards ----

TEST(Cards, CardsOfOneIdTextShareTheirFlagWhateverTheirTitles) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  std::optional<int> path;
  std::optional<int> shape;
  WidgetId area;
  const auto draw = [&](Region& ui) {
    // Kept because a card's flag is stored under the region's id combined with the id text. The
    // last check rebuilds that key with area.with.
    area = ui.id();
    path = section_summary(ui, "card_shape", "Path", false, "3 nodes", [](Region&) { return 1; });
    shape = section_summary(ui, "card_shape", "Shape", false, "Circle", [](Region&) { return 2; });
  };
  in_frame(driver, draw);
  EXPECT_FALSE(path);
  EXPECT_FALSE(shape);
  click_at(driver, gui::centre_of(*published_rect("dialog:section:Shape")), draw);
  EXPECT_EQ(shape, 2);
  // The first card is drawn before the second handles the click, so a further frame is drawn
  // before it is expected to be open.
  in_frame(driver, draw);
  EXPECT_EQ(path, 1) << "the first card reads the flag the second stored";
  EXPECT_EQ(shape, 2);
  EXPECT_EQ(gui::persisted<bool>(driver.ctx().memory(), area.with("card_shape")), true);
}

// Documents opened and closed in turn, each with its cards in a scroll area of its own
// drawn under its owner, as the window draws a document's panels: once they have closed,
// the memory is back to its size, and the document open all along, in the background
// however long, keeps what the person changed in it (a card closed, the place its list
// was scrolled to). The file keeps that choice and none of the cards' defaults.
TEST(Cards, ClosedDocumentsLeaveNothingBehindAndAnOpenOneKeepsWhatThePersonChanged) {
  TokensInForce force(Tokens::light());
  struct Case {
    int documents;
    std::uint64_t frames_each;
  };
  // In the last case four documents are shown for half of unused_frames each, so the front
  // document goes undrawn for twice unused_frames. Its entries must survive that because its owner
  // is still open, and not because they were used lately.
  const Case cases[] = {{1, 3}, {12, 3}, {4, gui::Memory::unused_frames / 2}};
  const auto owner = [](int document) { return WidgetId::named("test document").with(document); };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.documents << " documents, " << c.frames_each << " frames each");
    gui::FrameDriver driver;
    int front = 0;  // the document that stays open
    std::optional<gui::Vec2> scroll_to;
    gui::ScrollOutput out;
    std::optional<int> style;
    const auto draw = [&](Region& ui) {
      // Held in a variable until the end of draw, so that the scroll area and both cards are drawn
      // while this document is the owner.
      const auto owned = ui.ctx().owned_by(owner(front));
      const std::string salt = "document " + std::to_string(front);
      gui::ScrollArea area;
      area.id_salt = salt;
      area.max_height = 200;
      // The offset is handed over once and then cleared. In later frames the scroll area has to
      // find its place in memory, which is what the test wants to see kept.
      area.offset = std::exchange(scroll_to, std::nullopt);
      out = gui::scroll_area(ui, area, [&](Region& body) {
        style = section_summary(body, "card_style", "Stitch type", true, "Satin", [](Region& b) {
          b.allocate({200, 20}, gui::Sense::clicks());
          return 1;
        });
        (void)section_summary(body, "card_saved", "Saved styles", false, "", [](Region&) { return 2; });
        // Forty rows of 20 make at least 800 points in an area 200 high, so scrolling to 150 is
        // possible and is not cut back.
        for (int i = 0; i < 40; ++i) body.allocate({200, 20}, gui::Sense::hover());
      });
    };
    in_frame(driver, draw);
    click_at(driver, gui::centre_of(*published_rect("dialog:section:Stitch type")), draw);
    ASSERT_FALSE(style);
    scroll_to = gui::Vec2{0, 150};
    in_frame(driver, draw);
    in_frame(driver, draw);
    ASSERT_EQ(out.offset.y, 150.0f);
    // The counts are taken after the card was closed and the list scrolled, with just the first
    // document drawn. They are what the memory must return to once the others are gone.
    const std::size_t temps = driver.ctx().memory().temp_count();
    const std::size_t persisted = driver.ctx().memory().persisted_count();

    for (int d = 1; d <= c.documents; ++d) {
      front = d;
      for (std::uint64_t i = 0; i < c.frames_each; ++i) in_frame(driver, draw);
      EXPECT_EQ(style, 1) << "another document's card opens at its default";
      // Called while the document is no longer needed and before the next one becomes the front.
      // Without it each closed document would leave its flags and its scroll place behind, and the
      // counts would grow with the number of documents.
      driver.ctx().forget_owned(owner(d));
    }
    front = 0;
    in_frame(driver, draw);
    in_frame(driver, draw);
    EXPECT_EQ(driver.ctx().memory().temp_count(), temps);
    EXPECT_EQ(driver.ctx().memory().persisted_count(), persisted);
    EXPECT_FALSE(style) << "the card the person closed";
    EXPECT_EQ(out.offset.y, 150.0f) << "the place the person scrolled to";
    auto saved = gui::Memory::from_text(driver.ctx().memory().to_text());
    ASSERT_TRUE(saved);
    // The one entry is the closed card_style. card_saved was left at its default, so the saved
    // text must not contain it.
    EXPECT_EQ(saved->memory.persisted_count(), 1u) << driver.ctx().memory().to_text();
  }
}

// The summary is painted on a closed card with enough room, and the tooltip belongs to a closed
// card whose summary is not empty. A card too narrow to paint the summary still offers it as a
// tooltip and as the announced description.
TEST(Cards, TheSummaryAndItsTooltipBelongToTheClosedCard) {
  TokensInForce force(Tokens::light());
  const std::string summary = "Satin, 4.0 mm wide, 0.4 mm spacing";
  struct Case {
    const char* what;
    bool open;
    std::string summary;
    float width;
    bool painted;
    bool tooltip;
  };
  // A width of 0 stands for the case whose real width is worked out in the loop, as it depends on
  // how wide the caption measures.
  const std::vector<Case> cases{
      {"closed", false, summary, 300, true, true},
      {"open", true, summary, 300, false, false},
      {"closed without a summary", false, "", 300, false, false},
      {"closed with too little room", false, summary, 0, false, true},
  };
  for (const Case& c : cases) {
    gui::FrameDriver driver;
    const float caption_end = card_text_inset(Tokens::get()) + caption_width(driver, "Stitch type") + 12;
    // The caption's end leaving 35 points: one short of the summary's least room.
    const float width = c.width == 0 ? caption_end + 35 : c.width;
    const auto draw = [&](Region& ui) {
      section_summary(ui, "card_style", "Stitch type", c.open, c.summary, [](Region&) {});
    };
    const auto f = in_frame(driver, draw, width);
    const auto rect = published_rect("dialog:section:Stitch type:summary");
    EXPECT_EQ(rect.has_value(), c.painted) << c.what;
    EXPECT_EQ(text_starting(f, "Satin").has_value(), c.painted) << c.what;
    const gui::AccessNode* node = node_with(driver, gui::Role::DisclosureTriangle);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->label, "Stitch type") << c.what;
    EXPECT_EQ(node->description, c.tooltip ? summary : "") << c.what;
    const gui::Rect row = *published_rect("dialog:section:Stitch type");
    const auto caption = text_starting(f, "STITCH TYPE");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->pos.x, std::round(card_text_inset(Tokens::get()))) << "the card's caption inset, on a pixel";
    const auto lines = rules(f);
    if (c.painted) {
      EXPECT_EQ(rect->min.x, caption_end) << c.what;
      // A summary cut to its room ends at the margin: no rule is left after it.
      if (rect->max.x + 12 < row.max.x) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].a.x, rect->max.x + 12) << c.what;
      } else {
        EXPECT_TRUE(lines.empty()) << c.what;
      }
    } else {
      // With no summary painted the rule starts right after the caption and runs to the right
      // edge.
      ASSERT_EQ(lines.size(), 1u) << c.what;
      EXPECT_EQ(lines[0].a.x, caption_end) << c.what;
      EXPECT_EQ(lines[0].b.x, row.max.x) << c.what;
    }
    if (c.tooltip) {
      // Resting on the closed heading shows the whole summary.
      driver.move_to(gui::centre_of(row));
      in_frame(driver, draw, width);
      // The tooltip needs the pointer to rest. One frame takes in the move, the time then
      // advances, and the next frame can show it.
      driver.wait(1);
      in_frame(driver, draw, width);
      bool shown = false;
      for (const auto& n : driver.ctx().last_access_tree().nodes) shown |= n.role == gui::Role::Tooltip;
      EXPECT_TRUE(shown) << c.what;
    }
  }
}

// Calls the painting step directly with a row of its own, so the room can be set exactly on either
// side of the limit of 36 points.
TEST(Cards, SummaryNeedsThirtySixPointsToTheRightEdge) {
  TokensInForce force(Tokens::light());
  struct Case {
    float room;
    bool shown;
  };
  for (const Case& c : {Case{35.9f, false}, Case{36, true}, Case{200, true}}) {
    gui::FrameDriver driver;
    const gui::Rect row{{0, 100}, {240, 128}};
    // For a room of 36 the summary starts at 240 - 36 = 204 and must end by 234, which leaves 30
    // points of text. That is too little for the whole summary, so it is cut; with 200 it fits.
    const float x = row.max.x - c.room;
    float end = 0;
    const auto f = in_frame(driver, [&](Region& ui) { end = paint_summary(ui, row, x, "Fill, 0.4 mm spacing", "Fill"); });
    const auto rect = published_rect("dialog:section:Fill:summary");
    const auto text = text_starting(f, "Fill");
    ASSERT_EQ(rect.has_value(), c.shown) << c.room;
    EXPECT_EQ(text.has_value(), c.shown) << c.room;
    if (!c.shown) {
      // When nothing is painted the start comes back unchanged, so whatever the caller draws next
      // begins where the summary would have been.
      EXPECT_EQ(end, x);
      continue;
    }
    EXPECT_EQ(rect->min.x, x);
    EXPECT_LE(rect->max.x, row.max.x - 6) << "the right margin stays free";
    EXPECT_EQ(end, rect->max.x + 12);
    EXPECT_NEAR((rect->min.y + rect->max.y) * 0.5f, 114, 1e-4);
    EXPECT_EQ(text->galley->rows.size(), 1u);
    EXPECT_EQ(text->galley->elided, c.room < 100) << c.room;
    EXPECT_EQ(text->color, Tokens::get().form_dim);
  }
}

// The item drawn after the card shows the gap below it. A closed card gets the normal spacing plus
// 2 points below its row, while under an open card the spacing is counted from the end of the
// body.
TEST(Cards, CardWithAddsTwoPointsUnderAClosedCardOnly) {
  TokensInForce force(Tokens::light());
  for (const bool open : {false, true}) {
    gui::FrameDriver driver;
    gui::Rect next;
    gui::Rect body;
    std::optional<int> answer;
    in_frame(driver, [&](Region& ui) {
      answer = widgets::card_with(ui, "card_thread", "Thread", "Madeira 1147", open, [&](Region& in) {
        body = in.allocate({10, 10}, gui::Sense::hover()).rect;
        return 5;
      });
      next = ui.allocate({10, 10}, gui::Sense::hover()).rect;
    });
    const gui::Rect row = *published_rect("dialog:section:Thread");
    const float spacing = driver.ctx().style().spacing.item_spacing.y;
    EXPECT_EQ(answer.has_value(), open);
    if (open) {
      EXPECT_EQ(answer, 5);
      EXPECT_EQ(next.min.y, body.max.y + spacing) << "nothing added under an open card";
    } else {
      EXPECT_EQ(next.min.y, row.max.y + spacing + 2);
    }
  }
}

// ---- plain headings and dividers ----

TEST(Headings, APlainHeadingIsSixteenHighAnnouncedAsAHeadingAndTakesNoFocus) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  const auto f = in_frame(driver, [&](Region& ui) { section_heading(ui, "Shortcuts for Édition"); });
  const auto row = published_rect("dialog:heading:Shortcuts for Édition");
  ASSERT_TRUE(row);
  // It starts at the very top of the column, while a section's row starts 2 points down. The
  // caption starts at 0 as well, because there is no chevron to leave room for.
  EXPECT_EQ(*row, (gui::Rect{{0, 0}, {300, 16}})) << "no space before it";
  const auto caption = text_starting(f, "SHORTCUTS FOR ÉDITION");
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->pos.x, 0);
  EXPECT_EQ(caption->color, Tokens::get().form_dim);
  const gui::AccessNode* node = node_with(driver, gui::Role::Heading);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->label, "Shortcuts for Édition");
  EXPECT_FALSE(node->focusable);
  EXPECT_FALSE(node->clickable);
  EXPECT_TRUE(rules(f).empty());
}

TEST(Headings, ADividerIsAOnePointRuleAlongItsTopEdge) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response r;
  const auto f = in_frame(driver, [&](Region& ui) { r = divider(ui, "rail group"); }, 180);
  // The rectangle is 1 point high and as wide as the column. The line itself is expected at y 0,
  // the top edge, and not at the middle of the rectangle.
  EXPECT_EQ(r.rect, (gui::Rect{{0, 0}, {180, 1}}));
  EXPECT_EQ(published_rect("dialog:divider:rail group"), r.rect);
  const auto lines = rules(f);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].a, (gui::Vec2{0, 0}));
  EXPECT_EQ(lines[0].b, (gui::Vec2{180, 0}));
  EXPECT_FALSE(r.sense.interactive());
}

// The offset is half the free space: (300 - 100) / 2 = 100. Content wider than the space gives 0,
// so it starts at the edge and does not hang out on the left.
TEST(Pieces, CentredOffsetsAreNeverNegative) {
  struct Case {
    float available;
    float content;
    float want;
  };
  // Half a point is kept, but the 0.005 left by 99.99 in 100 comes back as 0. Infinite and NaN
  // widths also give 0, so a caller can add the result to a position without checking it.
  for (const Case& c : {Case{300, 100, 100}, Case{100, 300, 0}, Case{100, 100, 0}, Case{101, 100, 0.5f},
                        Case{100, 99.99f, 0}, Case{std::numeric_limits<float>::infinity(), 10, 0},
                        Case{std::numeric_limits<float>::quiet_NaN(), 10, 0}}) {
    EXPECT_EQ(centred_offset(c.available, c.content), c.want) << c.available << " " << c.content;
  }
}

}  // namespace
}  // namespace zorl::ui::sections
