// The array sheet's copy preview.
#include <algorithm>
#include <string>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/shapes/array_form.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"

namespace tavelo::app::canvas {

void paint_array_preview(const LayerFrame& f) {
  App& app = f.app;
  if (app.sheet != SheetKind::Array) return;
  // Measured once for the frame: the preview and the red copies come from the same operands.
  const array_form::Proposal proposal = array_form::proposal(app);
  const ArrayPreview& preview = proposal.preview;
  if (preview.bounds.is_empty()) return;
  const std::vector<std::size_t> outside = array_form::outside(proposal, app.front.design.hoop);
  constexpr Color shadow{0, 0, 0, 80};
  for (std::size_t k = 0; k < preview.offsets.size(); ++k) {
    const Color colour =
        std::find(outside.begin(), outside.end(), k) != outside.end() ? f.tokens.error : f.tokens.accent;
    const geom::Pt shift = preview.shift + preview.offsets[k];
    const Rect r = f.view.rect({preview.bounds.min + shift, preview.bounds.max + shift});
    const std::vector<Vec2> ring{{r.min_x, r.min_y}, {r.max_x, r.min_y}, {r.max_x, r.max_y}, {r.min_x, r.max_y},
                                 {r.min_x, r.min_y}};
    f.painter.line(ring, {3.0f, shadow});
    f.painter.dashed(ring, {1.5f, colour}, 6.0f, 4.0f);
    // The objects as the copy would place them: the view looks from −shift.
    View moved = f.view;
    moved.centre.x -= shift.x;
    moved.centre.y -= shift.y;
    for (const ObjectId id : proposal.operands) {
      if (const design::EmbObject* o = app.front.design.get(id)) stroke_object(f.painter, moved, *o, {1.0f, faded(colour, 0.7)});
    }
    const auto number = gui::layout(f.surface.context(), std::to_string(k + 1), gui::TextFormat{gui::FontId{11.0f, ""}});
    f.painter.text({r.min_x + 4.0f, r.min_y + 3.0f}, number, colour);
  }
}

}  // namespace tavelo::app::canvas
