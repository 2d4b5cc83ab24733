// The conversions of the selection: shapes combined by a boolean, one object turned into
// another kind, and objects of one thread joined into one branched run. Each runs the
// engine's operation through `App::op`, on a copy of the design, so a refusal leaves the
// design, the selection and the change marks as they were.
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/core/menu_action.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "lettering/lettering.hpp"
#include "ops/boolean.hpp"
#include "ops/branching.hpp"
#include "ops/convert.hpp"
#include "ops/satin_convert.hpp"
#include "ops/text_objects.hpp"
#include "polyops/polyops.hpp"

namespace tavelo::app {

namespace {
namespace conversions_detail {

// What each combine operation says when it worked, in `CombineOp` order; the engine
// numbers its operations the same way.
constexpr std::array<std::string_view, 4> combined_texts{"United", "Subtracted", "Intersected", "Overlap excluded"};

// The five things an object can become. Outlines carry whether they are satin borders.
enum class Target : std::uint8_t { Fill, Outlines, Column, Letters, PlainStitches };

struct Conversion {
  Target target = Target::Fill;
  bool satin_borders = false;
  std::string_view done;  // the toast when it worked
};

// The menu's numbering of the conversions mapped onto their targets; none for a number
// no row gives.
std::optional<Conversion> conversion_of(std::uint8_t kind) {
  switch (static_cast<ConvertKind>(kind)) {
    case ConvertKind::Area: return Conversion{Target::Fill, false, "Now a fill"};
    case ConvertKind::RunOutlines: return Conversion{Target::Outlines, false, "Now outlines"};
    case ConvertKind::SatinBorders: return Conversion{Target::Outlines, true, "Now satin borders"};
    case ConvertKind::Column:
      return Conversion{Target::Column, false, "Now a column: drag either edge's points to shape its width"};
    case ConvertKind::Letters: return Conversion{Target::Letters, false, "Each letter is now its own shape (grouped)"};
    case ConvertKind::Stitches:
      return Conversion{Target::PlainStitches, false, "Now plain stitches: edit them with the stitch tool (E)"};
  }
  return std::nullopt;
}

}  // namespace conversions_detail
}  // namespace

void boolean(App& app, std::uint8_t op_number) {
  using namespace conversions_detail;
  if (op_number >= combined_texts.size()) return;
  const auto operation = static_cast<polyops::BoolOp>(op_number);
  if (const auto made = app.op(combined_texts[op_number], [&](Design& d, const std::vector<ObjectId>& ids) {
        return ops::boolean(d, ids, operation);
      })) {
    app.front.selection = {*made};
  }
}

void convert(App& app, std::uint8_t kind) {
  using namespace conversions_detail;
  const std::optional<Conversion> conversion = conversion_of(kind);
  if (!conversion || app.front.selection.size() != 1) return;
  const ObjectId id = app.front.selection.front();
  design::EmbObject* object = app.front.design.get(id);
  if (object == nullptr) return;

  // Hand edits are what the person made of the stitches: they become the shape as they
  // are, not the stitches the settings would make again.
  if (conversion->target == Target::PlainStitches && object->manual) {
    object->shape = design::Stitches{std::move(*object->manual)};
    object->manual.reset();
    object->spec.reset();
    object->invalidate();
    app.mark_changed();
    return;
  }

  // Lettering is laid out through the window's font cache; one is made if none was.
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  lettering::FontCache& cache = *app.fonts;
  const auto one = [](Result<ObjectId> r) -> Result<std::vector<ObjectId>> {
    if (!r) return std::unexpected(std::move(r).error());
    return std::vector<ObjectId>{*r};
  };
  const auto made = app.op(conversion->done, [&](Design& d, const std::vector<ObjectId>&) -> Result<std::vector<ObjectId>> {
    switch (conversion->target) {
      case Target::Fill: return ops::to_area(d, id, cache);
      case Target::Outlines: return ops::to_outlines(d, id, conversion->satin_borders);
      case Target::Column: return one(ops::to_column(d, id));
      case Target::Letters: return ops::text_to_objects(d, id, cache);
      case Target::PlainStitches: return one(ops::to_stitches(d, id, cache));
    }
    return std::vector<ObjectId>{};
  });
  if (made) app.front.selection = *made;
}

void branch_selection(App& app) {
  const std::vector<ObjectId> ids = app.front.selection;
  // The selection stays as it is: branching only reorders and groups its objects.
  if (const auto joined = app.op("", [&](Design& d, const std::vector<ObjectId>&) { return ops::branch(d, ids); })) {
    app.toast(fmt::format("Branched {} objects: they sew on one thread, travelling inside the shapes", *joined));
  }
}

}  // namespace tavelo::app
