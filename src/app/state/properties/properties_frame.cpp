/*
 * Works out what the cards for several selected objects show and carries out what was asked in
 * them. arrange_model reads the app into a plain struct for drawing; the apply functions take a
 * struct of requests and turn it into commands, direct calls or field writes. Buttons are found by
 * index or by SpacingAsk in the header's tables, so the order of those tables is part of the
 * contract. The typed gap is read from PropertiesState, which lives in the app's slots.
 */
#include "app/state/properties/properties_frame.hpp"

#include <algorithm>

#include "app/state/canvas/area_rules.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/properties_state.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app {

PropertiesState& properties_state(App& app) { return app.slots.get<PropertiesState>(); }
const PropertiesState& properties_state(const App& app) { return app.slots.get<PropertiesState>(); }

namespace properties {

namespace {

// The display text of the first chord of the row, empty when it has none.
std::string key_text(const App& app, std::string_view id) {
  if (const auto chord = app.keymap.shortcut(id)) return chord->display(true);
  return {};
}

}  // namespace

std::array<Card, 3> multi_tail_cards() {
  return {Card{"card_arrange", "Arrange", true, ""}, Card{"card_combine", "Combine shapes", true, ""},
          Card{"card_seq_multi", "Sequence", true, ""}};
}

ArrangeModel arrange_model(const App& app) {
  ArrangeModel m;
  m.units = ops::units(app.front.design, app.front.selection).size();
  m.target = align_target(app);
  // Even spacing keeps the outermost two in place, so it needs a third unit to move. A group of
  // three objects plus a loose one makes 2 units: the typed gap is enabled, even spacing is not.
  m.even_spacing = m.units >= 3;
  m.typed_gap = m.units >= 2;
  m.one_group = selection_is_one_group(app);
  m.inches = app.library.units == production::Units::Inches;
  for (std::size_t i = 0; i < even_spacing_buttons.size(); ++i) {
    const SpacingButton& b = even_spacing_buttons[i];
    // The hint names the keys the person's own key map gives the row, so it is right on
    // every platform and after a rebinding.
    m.even_tips[i] = canvas::hover_text(b.tip, key_text(app, b.command));
  }
  m.group_words = m.one_group ? "\uE2E4  Ungroup" : "\uE2E2  Group";
  return m;
}

void apply_arrange(App& app, const ArrangeAsks& asks) {
  // Stored first, so an alignment asked for in the same frame uses the new target.
  if (asks.align_to) app.align_to = static_cast<std::uint8_t>(*asks.align_to);
  // An index past the end of the table is ignored.
  if (asks.align && *asks.align < align_buttons.size()) app.command(align_buttons[*asks.align].command);
  switch (asks.spacing) {
    case SpacingAsk::None: break;
    case SpacingAsk::SpaceAcross:
    case SpacingAsk::SpaceDown:
    case SpacingAsk::GapsAcross:
    case SpacingAsk::GapsDown:
      // Each of these four asks appears in one row of the table, so a single command runs.
      for (const SpacingButton& b : even_spacing_buttons) {
        if (b.ask == asks.spacing) app.command(b.command);
      }
      break;
    // The typed-gap buttons have no command row, so the units are spaced directly; the flag is
    // true for across and false for down.
    case SpacingAsk::GapAcross: distribute_selected(app, true, ops::Spacing::ByGap, properties_state(app).typed_gap); break;
    case SpacingAsk::GapDown: distribute_selected(app, false, ops::Spacing::ByGap, properties_state(app).typed_gap); break;
  }
  if (asks.group) app.command(group_command);
  if (asks.ungroup) app.command(ungroup_command);
}

void apply_combine(App& app, const CombineAsks& asks) {
  if (asks.boolean && *asks.boolean < combine_icons.size()) app.command(combine_icons[*asks.boolean].command);
  if (asks.button && *asks.button < combine_buttons.size()) app.command(combine_buttons[*asks.button].command);
}

void apply_seq_multi(App& app, const SeqMultiAsks& asks) {
  if (asks.branch) app.command(branch_button.command);
  // Tests whether a choice was made, not its value: false is a real request to unlock.
  if (!asks.locked) return;
  bool found = false;
  for (const ObjectId id : app.front.selection) {
    const auto it = std::ranges::find(app.front.design.objects, id, &design::EmbObject::id);
    if (it == app.front.design.objects.end()) continue;
    it->seq.locked = *asks.locked;
    found = true;
  }
  if (found) app.mark_changed();
}

}  // namespace properties
}  // namespace tavelo::app
