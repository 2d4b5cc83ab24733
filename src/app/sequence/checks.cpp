#include "app/sequence/sequence.hpp"

namespace tavelo::app::sequence {

void checks_panel(zorl::gui::Region& ui, App& app) {
  (void)ui;
  (void)app;
}

}  // namespace tavelo::app::sequence
