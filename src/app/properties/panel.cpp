/*
 * Draws the properties panel and picks its content from the number of selected objects: none, one
 * or several. For several objects, the card bodies record clicks in ask structs, and arrange_cards
 * hands each struct to its apply function once that card is drawn. The design tab and the typed
 * gap work differently: their controls are bound straight to properties_state, so they outlast the
 * frame. The notice rows at the end are shared with other property views, such as the merrow note
 * of a single object.
 */
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/properties/properties_frame.hpp"
#include "app/state/properties/properties_notice.hpp"
#include "app/state/properties/properties.hpp"
#include "app/state/properties/properties_state.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icon_chars.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;

constexpr float icon_side = 32.0f;

// A card of the panel: 2 points of space before its body and 6 after it.
template <class F>
void card(Region& ui, const Card& c, F&& body) {
  (void)zui::widgets::card_with(ui, c.id, c.title, c.summary, c.open_at_first, [&](Region& inside) {
    zui::sections::add_space(inside, 2.0f);
    body(inside);
    zui::sections::add_space(inside, 6.0f);
  });
}

// Returns a response on both paths, so callers can read clicked from the result, as seq_body does.
// An empty tip attaches nothing, which spares the callers a test of their own.
gui::Response with_tip(Region& ui, const gui::Response& r, std::string_view tip) {
  if (tip.empty()) return r;
  return zui::container::backing_on_hover_text(ui, r, tip);
}

void nothing_selected_view(Region& ui, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  {
    // The braces end the row's lifetime before the space below is added to ui.
    auto heading = ui.child(gui::Layout::wrapping());
    const gui::Response title = text_label(*heading, design_heading, {15.0f, "ui-semibold"}, t.text, Lines::One);
    const gui::Response quiet =
        text_label(*heading, nothing_selected, body_at(*heading, 11.0f), t.text_dim, Lines::One, title.rect.height());
    (void)zui::container::backing_on_hover_text(*heading, quiet, nothing_selected_tip);
  }
  zui::sections::add_space(ui, 4.0f);
  (void)zui::widgets::segmented(ui, tab_control, properties_state(app).panel_tab, {tab_segments[0], tab_segments[1]});
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");
  // Read again after the tab control has run, so a click shows the new tab in the same frame.
  if (properties_state(app).panel_tab == PanelTab::Design) {
    design_tab_ui(ui, app);
  } else {
    production_tab_ui(ui, app);
  }
}

// Draws from a model built before the card and changes nothing in the design itself: each click
// only fills a field of asks, and fields without a click keep their initial values.
void arrange_body(Region& ui, const ArrangeModel& m, App& app, ArrangeAsks& asks) {
  {
    auto row = ui.child(gui::Layout::across());
    for (std::size_t i = 0; i < align_buttons.size(); ++i) {
      if (kit::icon_button_sized(*row, align_buttons[i].glyph, align_buttons[i].tip, 2, icon_side).clicked) {
        // The ask is the button's position in align_buttons, so a click on the third button gives
        // 2. Reordering that table changes what each number means to apply_arrange.
        asks.align = i;
      }
    }
  }
  std::vector<zui::widgets::ChoiceOption<ops::AlignTarget>> options;
  for (const AlignOption& o : align_options) options.push_back({o.target, o.label, o.tip});
  if (const auto picked = zui::widgets::choice_of<ops::AlignTarget>(ui, align_to_label, m.target, options)) {
    asks.align_to = *picked;
  }
  {
    auto row = ui.child(gui::Layout::wrapping());
    // One index reads both even_spacing_buttons and m.even_tips, so the two must keep the same
    // order, with a tip for each button.
    for (std::size_t i = 0; i < even_spacing_buttons.size(); ++i) {
      const gui::Response r = kit::secondary_button_if(*row, even_spacing_buttons[i].label, m.even_spacing);
      (void)with_tip(*row, r, m.even_tips[i]);
      // The flag that enables the button is tested again, so no spacing is asked for while the
      // model rules it out.
      if (r.clicked && m.even_spacing) asks.spacing = even_spacing_buttons[i].ask;
    }
  }
  {
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    auto row = ui.child(gui::Layout::wrapping());
    (void)text_label(*row, gap_label, row->style().font(gui::TextStyle::Body), t.form_dim, Lines::One,
                     zorl::theme::measure::control_height(t));
    const gui::Response field = zui::layout::named_control(*row, gap_label, [&](Region& named) {
      // The range is the same on both sides of zero, so a negative gap can be entered. The model
      // was built before this field was drawn: a gap typed now can't enable or disable the buttons
      // below until the model is built again.
      return zui::widgets::length(named, properties_state(app).typed_gap, gap_step, {-gap_limit, gap_limit}, m.inches);
    });
    (void)with_tip(*row, field, gap_tip);
    for (const SpacingButton& b : gap_buttons) {
      const gui::Response r = kit::secondary_button_if(*row, b.label, m.typed_gap);
      (void)with_tip(*row, r, b.tip);
      if (r.clicked && m.typed_gap) asks.spacing = b.ask;
    }
  }
  if (zui::widgets::secondary_button(ui, m.group_words).clicked) {
    // One button serves both requests. The model's one_group flag decides which ask is set, not
    // the words on the button.
    if (m.one_group) {
      asks.ungroup = true;
    } else {
      asks.group = true;
    }
  }
}

// The icons and the worded buttons share one wrapping row but fill separate fields, each an index
// into its own table: the first icon sets boolean to 0, the first worded button sets button to 0.
void combine_body(Region& ui, CombineAsks& asks) {
  {
    auto row = ui.child(gui::Layout::wrapping());
    for (std::size_t i = 0; i < combine_icons.size(); ++i) {
      if (kit::icon_button_sized(*row, combine_icons[i].glyph, combine_icons[i].tip, 2, icon_side).clicked) {
        asks.boolean = i;
      }
    }
    for (std::size_t i = 0; i < combine_buttons.size(); ++i) {
      const gui::Response r = zui::widgets::secondary_button(*row, combine_buttons[i].words);
      (void)with_tip(*row, r, combine_buttons[i].tip);
      if (r.clicked) asks.button = i;
    }
  }
  (void)zui::widgets::faint(ui, combine_note);
}

void seq_body(Region& ui, SeqMultiAsks& asks) {
  const std::string branch = zorl::look::icon_chars::label(branch_button.glyph, branch_button.words);
  if (with_tip(ui, zui::widgets::secondary_button(ui, branch), branch_button.tip).clicked) asks.branch = true;
  auto row = ui.child(gui::Layout::wrapping());
  const std::string lock = zorl::look::icon_chars::label(lock_button.glyph, lock_button.words);
  if (with_tip(*row, zui::widgets::secondary_button(*row, lock), lock_button.tip).clicked) asks.locked = true;
  const std::string unlock = zorl::look::icon_chars::label(unlock_button.glyph, unlock_button.words);
  // False here is a request to unlock, not the lack of a request: both buttons write the same
  // field with opposite values.
  if (zui::widgets::secondary_button(*row, unlock).clicked) asks.locked = false;
}

// A notice line: the glyph and the wrapped text side by side, the glyph level with the
// text's first line however many lines the text takes.
void notice(Region& ui, std::string_view glyph, const gui::FontId& glyph_font, gui::Color glyph_colour,
            std::string_view text, const gui::FontId& text_font, gui::Color text_colour) {
  auto row = ui.child(gui::Layout::across());
  (void)text_label(*row, glyph, glyph_font, glyph_colour, Lines::One);
  (void)text_label(*row, text, text_font, text_colour, Lines::Wrapped);
}

}  // namespace

void properties_panel(Region& ui, App& app) {
  // The front document's id is part of the salt, so each document has its own scroll area state:
  // id 3 gives "properties3".
  const std::string salt = "properties" + std::to_string(app.front.id);
  zorl::gui::ScrollArea area;
  area.id_salt = salt;
  zorl::gui::scroll_area(ui, area, [&](Region& body) {
    // Counted once before anything is drawn, so the branch stays the same even if a card changes
    // the selection.
    const std::size_t n = app.front.selection.size();
    if (n == 1) {
      object_properties(body, app);
    } else if (n == 0) {
      // Covers several objects: multi_selection draws first, and the shared cards follow only when
      // it returns true.
      nothing_selected_view(body, app);
    } else if (multi_selection(body, app)) {
      arrange_cards(body, app);
    }
  });
}

// Each card's asks are applied before the next card is drawn, so a later step works on the result
// of the earlier one. The card titles and summaries are fetched once at the start and don't follow
// those changes within the frame.
void arrange_cards(Region& ui, App& app) {
  const std::array<Card, 3> cards = multi_tail_cards();

  // Only the first card uses this model. It is out of date once apply_arrange has run, so a later
  // card that needs it would have to build it again.
  const ArrangeModel model = arrange_model(app);
  ArrangeAsks arrange;
  card(ui, cards[0], [&](Region& body) { arrange_body(body, model, app, arrange); });
  apply_arrange(app, arrange);

  CombineAsks combine;
  card(ui, cards[1], [&](Region& body) { combine_body(body, combine); });
  apply_combine(app, combine);

  SeqMultiAsks seq;
  card(ui, cards[2], [&](Region& body) { seq_body(body, seq); });
  apply_seq_multi(app, seq);
}

void warn(Region& ui, std::string_view text) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const gui::FontId font = body_at(ui, warn_text_size);
  notice(ui, warn_glyph, font, t.warning, text, font, t.warning);
}

// The quieter counterpart of warn: dim colours in place of the warning colour, and 2 points of
// space above, which warn leaves to its caller.
void outcome(Region& ui, std::string_view text) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  zui::sections::add_space(ui, 2.0f);
  const gui::FontId font = body_at(ui, outcome_text_size);
  notice(ui, outcome_glyph, font, t.text_dim, text, font, t.form_dim);
}

}  // namespace tavelo::app::properties
