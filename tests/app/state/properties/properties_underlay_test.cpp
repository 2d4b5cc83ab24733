// The underlay card's layer edits, kind changes and summary, and the applique card's
// row descriptions and tack-down order.
#include "app/state/properties/properties_underlay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavelo::app {
namespace properties {
namespace {

using Kind = LayerEdit::Kind;

// Starts from the kind's defaults and changes the inset alone, so the other fields are those that
// new_layer gives.
UnderlayLayer layer(UnderlayKind kind, double inset) {
  UnderlayLayer l = new_layer(kind);
  l.inset = inset;
  return l;
}

// Three layers told apart by their insets 1, 2 and 3.
std::vector<UnderlayLayer> three() {
  // The kinds differ as well as the insets, so a swap that moved only one of the two would leave a
  // layer that matches none of these.
  return {layer(UnderlayKind::Edge, 1.0), layer(UnderlayKind::Zigzag, 2.0), layer(UnderlayKind::Fill, 3.0)};
}

std::vector<double> insets(const std::vector<UnderlayLayer>& layers) {
  std::vector<double> out;
  for (const UnderlayLayer& l : layers) out.push_back(l.inset);
  return out;
}

TEST(PropertiesUnderlay, NewLayersTakeAllFiveFieldsOfTheirKind) {
  struct Case {
    UnderlayKind kind;
    UnderlayLayer expected;
    bool inset, spacing, direction;
  };
  // The fields are kind, inset, spacing, direction and stitch length. The three flags say which of
  // the middle ones the kind uses: a centre run none, a fill all three. Unused fields still hold a
  // fixed value, such as the 2.0 spacing of an edge run, and are compared too.
  const Case cases[] = {
      {UnderlayKind::Center, {UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}, false, false, false},
      {UnderlayKind::Edge, {UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}, true, false, false},
      {UnderlayKind::Zigzag, {UnderlayKind::Zigzag, 0.5, 2.0, 0.0, 2.5}, true, true, false},
      {UnderlayKind::Fill, {UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(new_layer(c.kind), c.expected) << underlay_kind(c.kind).label;
    const UnderlayKindInfo& info = underlay_kind(c.kind);
    EXPECT_EQ(info.inset, c.inset) << info.label;
    EXPECT_EQ(info.spacing, c.spacing) << info.label;
    EXPECT_EQ(info.direction, c.direction) << info.label;
    // Each row's reset value is what a new layer of the kind holds.
    EXPECT_EQ(inset_row(c.kind).default_value, c.expected.inset) << info.label;
    // The default depends on the kind, 2.0 for a centre run, 2.5 for edge and zigzag and 3.0 for a
    // fill, so a row built for the wrong kind would reset to another length.
    EXPECT_EQ(stitch_len_row(c.kind).default_value, c.expected.stitch_len) << info.label;
  }
  // The order of this list is part of the contract, so it is compared as a whole and not looked up
  // by kind.
  std::vector<std::string> order;
  for (const UnderlayKindInfo& k : underlay_kinds()) order.emplace_back(k.label);
  EXPECT_EQ(order, (std::vector<std::string>{"Centre run", "Edge run", "Zigzag", "Fill"}));
}

TEST(PropertiesUnderlay, TheRowsAreDescribedWithTheirRanges) {
  const NumberRow spacing = spacing_row();
  EXPECT_EQ(spacing.default_value, 2.0);
  // The slider's range lies inside the allowed one: 0.5 to 4.0 against 0.3 to 10.0. A value such
  // as 6.0 is therefore valid although the slider doesn't reach it.
  EXPECT_EQ(spacing.slider, (std::pair{0.5, 4.0}));
  EXPECT_EQ(spacing.allowed, (std::pair{0.3, 10.0}));
  // Stops here when the row has no end labels, since the next line reads through the optional.
  ASSERT_TRUE(spacing.ends);
  EXPECT_EQ(spacing.ends->first, "Denser");
  const NumberRow direction = direction_row();
  EXPECT_EQ(direction.unit, NumberRow::Unit::Degrees);
  EXPECT_EQ(direction.default_value, 90.0);
  EXPECT_EQ(direction.allowed, (std::pair{-180.0, 180.0}));
  EXPECT_EQ(direction.step, 1.0);
  const NumberRow inset = inset_row(UnderlayKind::Fill);
  EXPECT_EQ(inset.allowed, (std::pair{0.0, 5.0}));
  EXPECT_EQ(inset.step, 0.02);
  EXPECT_EQ(stitch_len_row(UnderlayKind::Center).tooltip, "");
}

TEST(PropertiesUnderlay, OneLayerEditReordersOrRemoves) {
  struct Case {
    const char* name;
    std::optional<LayerEdit> edit;
    bool changed;
    std::vector<double> order;
  };
  // Every row starts from the order 1, 2, 3. Moving index 0 later swaps it with index 1 and gives
  // 2, 1, 3; moving index 2 earlier gives 1, 3, 2. An index equal to the count, 3, is already past
  // the end and must change nothing.
  const Case cases[] = {
      {"first sews later", LayerEdit{0, Kind::SewLater}, true, {2, 1, 3}},
      {"last sews earlier", LayerEdit{2, Kind::SewEarlier}, true, {1, 3, 2}},
      {"middle sews earlier", LayerEdit{1, Kind::SewEarlier}, true, {2, 1, 3}},
      {"middle removed", LayerEdit{1, Kind::Remove}, true, {1, 3}},
      {"last removed", LayerEdit{2, Kind::Remove}, true, {1, 2}},
      // The disabled buttons' edits, should one arrive, leave the list alone.
      {"first sews earlier", LayerEdit{0, Kind::SewEarlier}, false, {1, 2, 3}},
      {"last sews later", LayerEdit{2, Kind::SewLater}, false, {1, 2, 3}},
      {"past the end", LayerEdit{3, Kind::Remove}, false, {1, 2, 3}},
      {"no edit", std::nullopt, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // The edit works in place, so each case needs a fresh list; a shared one would carry the
    // changes of one row into the next.
    std::vector<UnderlayLayer> layers = three();
    EXPECT_EQ(apply_layer_edit(layers, c.edit), c.changed) << c.name;
    EXPECT_EQ(insets(layers), c.order) << c.name;
  }
  // A swap moves the whole record, not only the kind.
  std::vector<UnderlayLayer> layers = three();
  // Copied before the swap, because afterwards index 2 holds the zigzag layer and the fill sits at
  // index 1.
  const UnderlayLayer fill = layers[2];
  ASSERT_TRUE(apply_layer_edit(layers, LayerEdit{2, Kind::SewEarlier}));
  EXPECT_EQ(layers[1], fill);
}

TEST(PropertiesUnderlay, SewEarlierAndLaterAreOffAtTheEnds) {
  struct Case {
    std::size_t index, count;
    bool earlier, later;
  };
  // Earlier needs an index above 0, later needs index + 1 below the count. A single layer, index 0
  // of 1, fails both. The count matters only for the second question, which is why can_sew_earlier
  // isn't given it.
  const Case cases[] = {{0, 1, false, false}, {0, 3, false, true}, {1, 3, true, true}, {2, 3, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(can_sew_earlier(c.index), c.earlier) << c.index << " of " << c.count;
    EXPECT_EQ(can_sew_later(c.index, c.count), c.later) << c.index << " of " << c.count;
  }
}

TEST(PropertiesUnderlay, AKindChangeReplacesEveryField) {
  // All four numbers differ from the defaults of a fill, so a field left over from the zigzag
  // would show in the comparison.
  UnderlayLayer l{UnderlayKind::Zigzag, 1.2, 0.7, 15.0, 4.0};
  EXPECT_TRUE(change_kind(l, UnderlayKind::Fill));
  EXPECT_EQ(l, (UnderlayLayer{UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}));
  // Picking the kind it has keeps the person's values.
  UnderlayLayer kept{UnderlayKind::Edge, 1.1, 0.9, 5.0, 3.3};
  // The values are far from an edge run's defaults, so a needless reset could not go unnoticed.
  // The false result tells the caller that nothing changed.
  const UnderlayLayer before = kept;
  EXPECT_FALSE(change_kind(kept, UnderlayKind::Edge));
  EXPECT_EQ(kept, before);
}

TEST(PropertiesUnderlay, TheSummaryNamesEachLayerInSewingOrder) {
  struct Case {
    std::vector<UnderlayLayer> layers;
    bool inches;
    std::string summary;
  };
  // A centre run is named without an inset, even when it stores 3.0; the other kinds show theirs
  // with "in" for inwards. In inches that word follows the unit: 0.4 mm / 25.4 = 0.0157, shown as
  // "0.02 in in". Millimetres get one decimal and inches two.
  const Case cases[] = {
      {{}, false, "None"},
      {{}, true, "None"},
      {{layer(UnderlayKind::Center, 0.0), layer(UnderlayKind::Zigzag, 0.5)}, false, "Centre run, then zigzag 0.5 mm in"},
      {{layer(UnderlayKind::Zigzag, 0.4)}, true, "zigzag 0.02 in in"},
      {{layer(UnderlayKind::Edge, 0.45), layer(UnderlayKind::Fill, 1.0), layer(UnderlayKind::Center, 3.0)},
       false,
       "edge run 0.5 mm in, then fill 1.0 mm in, then Centre run"},
      {{layer(UnderlayKind::Center, 0.0)}, true, "Centre run"},
  };
  for (const Case& c : cases) EXPECT_EQ(underlay_summary(c.layers, c.inches), c.summary);
}

TEST(PropertiesApplique, TackDownIsOfferedRunDoubleZigzag) {
  std::vector<Tack> order;
  std::vector<std::string> labels;
  // The options come as pairs of value and label. They are split into two lists so that the order
  // of the values and the wording are checked separately.
  for (const auto& [tack, label] : tack_options()) {
    order.push_back(tack);
    labels.emplace_back(label);
  }
  EXPECT_EQ(order, (std::vector<Tack>{Tack::Run, Tack::Double, Tack::Zigzag}));
  EXPECT_EQ(labels, (std::vector<std::string>{"Run", "Double run", "Zigzag"}));
}

TEST(PropertiesApplique, TheNumberRowsKeepTheirRanges) {
  struct Case {
    NumberRow row;
    std::string_view label;
    std::optional<double> reset;
    std::pair<double, double> slider, allowed;
    double step;
  };
  // The cut line offset is the one row with a reset value and the one whose ranges reach below
  // zero, as the line may lie on either side. The frame move covers the longest distances and goes
  // in whole steps of 1.0, not 0.05.
  const Case cases[] = {
      {tack_inset_row(), "Tack inside edge", std::nullopt, {0, 2}, {0, 5}, 0.05},
      {tack_width_row(), "Zigzag width", std::nullopt, {0.5, 4}, {0.3, 6}, 0.05},
      {cover_width_row(), "Cover width", std::nullopt, {1.5, 8}, {0.5, 12}, 0.05},
      {cut_offset_row(), "Cut line offset", 0.0, {-3, 3}, {-10, 10}, 0.05},
      {frame_move_row(), "Move forward", std::nullopt, {0, 150}, {0, 300}, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.row.label, c.label);
    EXPECT_EQ(c.row.unit, NumberRow::Unit::Length) << c.label;
    EXPECT_EQ(c.row.default_value, c.reset) << c.label;
    EXPECT_EQ(c.row.slider, c.slider) << c.label;
    EXPECT_EQ(c.row.allowed, c.allowed) << c.label;
    EXPECT_EQ(c.row.step, c.step) << c.label;
  }
  ASSERT_TRUE(cut_offset_row().ends);
  EXPECT_EQ(cut_offset_row().ends->second, "Larger");
}

}  // namespace
}  // namespace properties
}  // namespace tavelo::app
