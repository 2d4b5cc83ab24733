// Number widgets: the drag value (drag over it to change a number, click it or focus it
// from the keyboard to type one) and the slider's mapping and pointer work. Both take
// their texts from a formatter and read typed text with a parser of the caller's
// choice; neither shows a message: a text that does not read leaves the number alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "zorl/gui/region.hpp"
#include "zorl/gui/style.hpp"

namespace zorl::gui {

// A typed text's number, or none when it does not read.
using NumberParser = std::function<std::optional<double>(std::string_view text)>;

// The standard number text: the fewest decimals in the range that give the value back,
// else the most.
std::string number_text(double value, std::size_t min_decimals, std::size_t max_decimals);
// A plain decimal number with blanks around it allowed; only finite numbers read.
std::optional<double> read_plain_number(std::string_view text);
// The value rounded to that many decimals (at most 15; infinities and NaN unchanged).
double round_to_decimals(double value, std::size_t decimals);
// The most decimals a drag value shows without a maximum of its own: as many as one
// step of its speed reaches, ceil(-log10 |speed|) held to 0..15 (0 for a speed of 0,
// NaN or an infinity).
std::size_t speed_decimals(double speed);

struct DragValue {
  std::optional<WidgetId> id;   // none: the region's next automatic id
  double speed = 1;             // the change per point of pointer movement and per arrow key
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  // A value already outside the range is brought into it (and reported changed);
  // without it only what the person does is held to the range.
  bool clamp_existing = true;
  std::size_t min_decimals = 0;
  // None: speed_decimals of the speed.
  std::optional<std::size_t> max_decimals;
  std::string prefix;
  std::string suffix;
  NumberFormatter formatter;  // none: the region style's number text
  NumberParser parser;        // none: read_plain_number
  Vec2 min_size{0, 0};        // none given: the style's interactive size
  std::optional<FontId> font; // none: the style's drag-value text style
};

// Draws the number and answers its response, marked changed in each frame the value
// changed (each frame of a drag, each arrow key, each typed text that reads).
//
// Each frame the formatter gives the text shown. A click without a drag, or the
// keyboard focus arriving (Tab, a request), turns the widget into a text edit holding
// the formatter's text for the number, all of it selected. While it edits, the parser
// reads the text every frame, and a number it gives is held to the range, stored and
// reported changed when it differs. The number the caller holds in the next frame is its
// answer to the one typed: when it differs (the caller's own correction), the text stays
// as typed and the text reading the same number again changes nothing; the next number
// typed is stored as before. Any other change of the number while it edits (made
// elsewhere) is written into the text. Enter, Tab, Escape or a press elsewhere end the
// edit, and the formatter's text for the number that stands shows again. Up and Down, pressed without modifiers while the widget has the focus, step by
// the speed in either state; they are taken from the frame's events.
Response drag_value(Region& region, double& value, const DragValue& drag);

enum class SliderClamping : std::uint8_t {
  Never,  // neither the stored value nor edits
  Edits,  // what the pointer sets is held to the range; a stored value outside is kept
  Always, // the stored value too, every frame
};

struct Slider {
  std::optional<WidgetId> id;
  double start = 0;  // at the left end; may be above `end`
  double end = 1;
  std::optional<float> length;  // the track's length; none: the style's slider width
  bool logarithmic = false;
  // A logarithmic range that starts or ends at 0 or an infinity reaches this far.
  double smallest_positive = 1e-6;
  double largest_finite = std::numeric_limits<double>::infinity();
  // Picks the simplest number within half a point of the pointer (without a step).
  bool smart_aim = true;
  std::optional<double> step;  // 0 or none: no step; counted from `start`
  bool integer = false;        // a step of 1 and a smallest positive value of 1
  SliderClamping clamping = SliderClamping::Always;
  // A drag value beside the track, with these texts.
  bool show_value = false;
  NumberFormatter formatter;
  NumberParser parser;
};

// Where a value lies along the slider, 0 at its start and 1 at its end (0.5 for an
// empty range, NaN for a NaN end).
double slider_position(double value, const Slider& slider);
// The value at a position along the slider, 0 at its start and 1 at its end.
double slider_value(double position, const Slider& slider);
// The simplest decimal number between the two (0 when they enclose it; the fewest
// significant digits, a 5 or an even last digit preferred).
double smart_aim(double a, double b);

struct SliderOutput {
  Response response;        // of the track
  double position = 0;      // the value's place along it, 0 to 1
  float knob_x = 0;         // where a knob of radius height / 2.5 is centred
  std::optional<Response> value_response;  // the drag value with `show_value`
};

// The slider's pointer work: a press or drag on the track sets the value at the
// pointer. It paints nothing: the caller paints the track and knob from the output.
SliderOutput slider(Region& region, double& value, const Slider& slider);

}  // namespace zorl::gui
