#include "app/sequence/sequence.hpp"

namespace tavelo::app::sequence {

void left_panel(zorl::gui::Region& ui, App& app) {
  (void)ui;
  (void)app;
}

void sequence_panel(zorl::gui::Region& ui, App& app) {
  (void)ui;
  (void)app;
}

}  // namespace tavelo::app::sequence
