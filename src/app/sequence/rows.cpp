#include "app/sequence/sequence.hpp"

namespace tavelo::app::sequence {

zorl::ui::tree::TreeResponse object_row(zorl::gui::Region& ui, const design::EmbObject& object,
                                        std::optional<std::size_t> number, Rgb colour, bool selected, bool hot,
                                        std::string_view tip) {
  (void)ui;
  (void)object;
  (void)number;
  (void)colour;
  (void)selected;
  (void)hot;
  (void)tip;
  return {};
}

void paint_thumb(zorl::gui::Region& ui, const zorl::gui::Painter& painter, const zorl::gui::Rect& box,
                 const design::EmbObject& object, Rgb colour, zorl::gui::Color kind_colour) {
  (void)ui;
  (void)painter;
  (void)box;
  (void)object;
  (void)colour;
  (void)kind_colour;
}

}  // namespace tavelo::app::sequence
