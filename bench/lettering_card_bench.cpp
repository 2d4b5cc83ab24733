// The lettering card's font popup on the headless toolkit with 400 installed fonts: one
// frame per keystroke of a search, the list filtered afresh each time, against the same
// card with its popup closed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/state/properties/properties_lettering.hpp"
#include "app/shell/frame.hpp"
#include "app/state/properties/properties_state.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace {

namespace gui = zorl::gui;
using namespace tavelo;
using namespace tavelo::app;

struct Card {
  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;
  ObjectId id;

  Card() {
    ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    driver.ctx().set_accessibility(true);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    App& a = app();
    a.library.setup_done = true;
    a.sheet = SheetKind::None;
    a.front.design.objects.clear();
    id = a.front.design.add(design::Text(design::Lettering::make("Monogram", {0, 0}, 10.0)),
                            design::params::Style::SatinFill, ThreadIndex{0});
    a.front.selection = {id};
    // Exactly these 400, not the machine's own fonts the state found at its start.
    static const char* const families[] = {"Sans", "Serif", "Mono", "Display", "Script"};
    std::vector<std::filesystem::path> fonts;
    for (int i = 0; i < 400; ++i) {
      fonts.emplace_back("/usr/share/fonts/truetype/family" + std::to_string(i / 8) + "/Face" + std::to_string(i) +
                         " " + families[i % 5] + ".ttf");
    }
    properties::set_system_fonts(a, std::move(fonts));
    a.shipped_fonts.clear();
    for (int i = 0; i < 3; ++i) frame();
  }
  App& app() { return window->app(); }
  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    auto inner = root.child_at({all.min, {all.min.x + 320.0f, all.max.y}}, gui::Layout::down(), "props");
    properties::lettering_card(*inner, app(), id);
  }
  void frame() {
    (void)driver.frame([&](gui::Region& root) { draw(root); });
  }
  void open_popup() {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      // The font row's drop-down, not its label cell.
      if (n.label == "Font" && n.role == gui::Role::ComboBox && n.bounds) {
        (void)driver.click(gui::centre_of(*n.bounds), [&](gui::Region& root) { draw(root); });
        break;
      }
    }
    for (int i = 0; i < 3; ++i) frame();
  }
};

// The keystrokes of "face1 sans" typed and rubbed out again, one frame each.
std::vector<std::string> keystrokes() {
  const std::string word = "face1 sans";
  std::vector<std::string> out;
  for (std::size_t n = 0; n <= word.size(); ++n) out.push_back(word.substr(0, n));
  for (std::size_t n = word.size(); n-- > 1;) out.push_back(word.substr(0, n));
  return out;
}

// state.range(0): 0 popup closed, 1 popup open with the search typed a key a frame.
void FontPopupKeystroke(benchmark::State& state) {
  Card card;
  const bool open = state.range(0) == 1;
  if (open) card.open_popup();
  const std::vector<std::string> keys = keystrokes();
  std::size_t k = 0;
  for (auto _ : state) {
    if (open) properties_state(card.app()).font_query = keys[k++ % keys.size()];
    card.frame();
  }
  std::size_t rows = 0;
  for (const gui::AccessNode& n : card.driver.ctx().last_access_tree().nodes) rows += n.label.starts_with("Face") ? 1u : 0u;
  state.counters["rows_drawn"] = static_cast<double>(rows);
}
BENCHMARK(FontPopupKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
