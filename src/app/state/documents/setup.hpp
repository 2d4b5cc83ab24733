// The first-run setup's four pages as the state decides them: the page shown for a step,
// the intro line, the texts of the machine and chart rows, which hoop preset the design's
// hoop is, what picking a machine or a hoop changes, the footer's buttons by page, and the
// end of setup. The drawing (app/shell/setup_sheet) only lays these out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "design/records.hpp"
#include "production/palettes.hpp"
#include "production/production.hpp"

namespace tavelo::app {

class App;

// Ends setup: marks it done, takes the chosen chart, saves the library (a failure is
// told, the sheet closes all the same) and opens the tutorials when asked.
void finish_setup(App& app, bool tutorials);

namespace setup {

inline constexpr std::array<std::string_view, 4> page_names = {"Your machine", "Your threads", "Units and hoop",
                                                              "Ready"};
inline constexpr std::string_view title = "Set up Tavelo";

// The page a step shows: steps past the last page show the last.
std::size_t page(std::size_t step);
// "Step {n} of 4: {page name}".
std::string intro(std::size_t step);

// "{name}   {1 needle | n needles}, {FORMAT}".
std::string machine_row(const production::Machine& machine);
// "{palette name} ({threads} colours)".
std::string palette_row(const production::Palette& palette);
// The first built-in hoop equal to `hoop` in name, width, height and shape; none for a
// hoop of the person's own.
std::optional<std::size_t> hoop_preset_of(const design::Hoop& hoop);

// Page 0: the machine becomes the preset, and the export offers its file type.
void pick_machine(App& app, const production::Machine& preset);
// Page 2: the front design takes a copy of the built-in hoop and the canvas fits it on
// its next frame. Choosing where to start is no edit, so the design stays unchanged.
void pick_hoop(App& app, std::size_t preset);

// The footer of a page. The buttons from the right: the primary, then the secondary;
// "Back" at the left edge on every page but the first.
enum class Button : std::uint8_t { Back, Next, Skip, StartDesigning, OpenTutorials };
struct Footer {
  bool back = false;
  Button primary = Button::Next;
  Button secondary = Button::Skip;
  friend bool operator==(const Footer&, const Footer&) = default;
};
Footer footer(std::size_t step);
std::string_view label(Button button);
// What a footer button does.
void press(App& app, Button button);

// The rows of the ready page, in order.
inline constexpr std::array<std::string_view, 4> ready_rows = {
    "Drop a logo on the window to auto-digitize it.",
    "Open a sample from Help, Tutorials and samples, to see a finished design.",
    "Check the design in the Checks tab before exporting.",
    "Print the worksheet with the export: it lists the needle for every step.",
};

}  // namespace setup
}  // namespace tavelo::app
