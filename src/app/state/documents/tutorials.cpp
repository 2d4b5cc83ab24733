/*
 * Holds the wording of the tutorials sheet as fixed tables and turns a picked sample into a design
 * in its own tab. The step arrays are the base: each row of the tutorial table views one of them,
 * and `table`, `shown` and `samples` hand out views or references into the same static data, so
 * nothing is copied and the results stay valid while the program runs. A sample's name is the key
 * that ties a tutorial, its title and its design together. Of the functions here, only `pick`
 * changes the app.
 */
#include "app/state/documents/tutorials.hpp"

#include <algorithm>

#include "app/state/core/app.hpp"
#include "lettering/lettering.hpp"
#include "samples/fixtures.hpp"

namespace tavelo::app {
namespace tutorials {

namespace {
namespace tutorial_detail {

// The step arrays must keep static storage, since a Tutorial's span holds just a pointer and a
// length. The length is written by hand: a sixth string here would not compile, but a removed one
// leaves an empty view at the end that still counts as a step.
constexpr std::array<std::string_view, 5> logo = {
    "Drop a flat-colour logo (PNG or JPG) on the window, or use File, Import artwork.",
    "In Auto-digitize, set the finished width and how many thread colours to keep, then Digitize. It runs in the "
    "background; Cancel leaves the design as it was.",
    "Each colour region becomes a fill (holes stay open). Click one and change its stitch type, spacing or stitch "
    "direction on the right: the stitches regenerate straight away.",
    "Open Design, Optimize sewing order to cut colour changes and jumps. Locked objects stay put.",
    "Open the Checks tab on the left. Fix anything red, then Export DST.",
};
constexpr std::array<std::string_view, 5> draw = {
    "Pick Fill (F), Satin (S) or Run (R) on the left rail and click points on the fabric. Right-click (Ctrl-click on "
    "a Mac) makes a curve point, and a drag pulls out its handles. Click the first point to close a fill; "
    "double-click or Enter finishes.",
    "Shapes (U) drags out rectangles, ellipses, polygons and stars at an exact size; the options bar shows the size "
    "as you go.",
    "Edit points (A): drag points, or drag the curve itself to bend it. Double-click a point to switch corner and "
    "curve, or the curve to add a point. Tab steps through the points; Own handles in the options bar gives a point "
    "B\u00e9zier handles, and Option/Alt-drag a handle for a sharp corner.",
    "Corners snap to a grid that gets finer as you zoom in, down to 0.1 mm; curve points snap only to other points. "
    "Moving lines things up with other objects, the hoop and guides (Ctrl moves freely). Arrow keys nudge 0.1 mm, "
    "Shift+arrow 1 mm; type exact X, Y, W and H in the options bar.",
    "Turn a fill's stitches with the diamond handle across it, or the Stitch direction tool (D). The Object menu has "
    "union, subtract, intersect, offset, break apart, split and join, align and group.",
};
// The 7 mm and 4 mm are typed into the text, not read from the lettering code, so a changed limit
// has to be changed here by hand.
constexpr std::array<std::string_view, 5> lettering = {
    "Pick Lettering (T) and click where the text starts. Type in the panel on the right.",
    "Choose a font: the built-in sans, any installed font (check its licence), or a predigitized alphabet folder.",
    "Set the cap height. Under 7 mm the panel suggests small-text settings; under 4 mm letters fill in.",
    "Arc puts the text on a circle, over the top or along the bottom. Kerning, letter and line spacing and alignment "
    "are there too.",
    "Edit points (A) on lettering picks single letters: drag one, or set its offset, size and turn in the options "
    "bar.",
};
// The braces around name are ordinary characters, as nothing here formats the steps. Used as a fmt
// format string, this step would be read as having a field to fill.
constexpr std::array<std::string_view, 4> names = {
    "Add lettering containing {name}, or use Personalize, Add a name lettering.",
    "In Design, Personalize, paste one name per line.",
    "Lay out as a grid puts every name in one hooping, grouped per name. Or export one machine file per name.",
    "The worksheet lists every name's stitch count and needle plan.",
};
constexpr std::array<std::string_view, 4> fills = {
    "Fills keep holes open: draw a shape around another and use Object, Combine shapes, With holes; or subtract one "
    "shape from another.",
    "Grow edges on a fill makes it tuck under its neighbour, so no fabric shows between them.",
    "Remove overlaps cuts hidden layers out of lower shapes, keeping a small overlap, so stitches don't pile up.",
    "The density map (thermometer at the bottom left) shows where stitches stack: red is over the limit.",
};
constexpr std::array<std::string_view, 6> patches = {
    "Object, New patch: pick a template. It adds an applique base (placement line, stop, tack-down) and a satin "
    "border, grouped and locked so the border always sews last.",
    "Add your decoration; drag it between the base and the border in the sequence list.",
    "For a precut blank, keep Precut on: there's no trimming stop. File, Export cutting lines writes an SVG in "
    "millimetres for your cutter, with holes.",
    "On the Poolin EOX, set the Appliqu\u00e9 flag on the colour step after each pause so the frame moves out and "
    "waits for you.",
    "Several on one hoop: Object, Array (Shift+Ctrl+D). Stage by stage sews every placement line, then one pause to "
    "lay all the blanks, then the rest. Option-drag moves one copy, and Ctrl+D repeats the step.",
    "A placement file and its sew file: drop both on the window together. They come in where the machine sews them, "
    "as one piece with a pause between; Export, Split at pauses writes them out again, one file per stage.",
};
constexpr std::array<std::string_view, 4> sequence = {
    "The Sequence tab lists objects in sewing order, by colour block. Drag rows to reorder; arrows move whole colour "
    "blocks.",
    "Select an object to set its tie-in and tie-off, trims, how it travels in, a stop after it, and where it starts "
    "and ends (Pick on canvas). The panel says what each will do in this design.",
    "Locked objects keep their place when you optimize.",
    "Play the sew-out in the timeline. Colour by sewing stage (the stack icon) shows underlay, travel and ties; the "
    "scissors icon shows trims and stops.",
};
constexpr std::array<std::string_view, 5> stitches = {
    "Pick Edit stitches (E) and click an object. Its needle positions appear.",
    "Click or drag a box to select stitches, drag to move them, double-click a line to add one, and Delete to remove "
    "them.",
    "The options bar turns selected stitches into jumps, trims or stops, and splits long stitches or removes tiny "
    "ones.",
    "Hand edits are kept: changing the object's settings won't regenerate it until you choose Discard hand edits.",
    "Imported DST/PES/JEF files come in as plain stitches you can edit the same way.",
};

// Each row is title, sample, steps, in the order of Tutorial's fields. The row's position is the
// index that `shown` takes, so reordering rows changes which tutorial a kept index brings up. A
// sample name is not unique here: routed-logo serves both the first row and the seventh.
const std::array<Tutorial, 8> all = {{
    {"Logo to stitches", "routed-logo", logo},
    {"Draw and reshape by hand", "stitch-sampler", draw},
    {"Lettering and curved text", "curved-satin-text", lettering},
    {"Names on a grid", "personalized-grid", names},
    {"Fills with holes and overlaps", "fills-with-holes", fills},
    {"Patches and precut applique", "bordered-patch", patches},
    {"Sequence, trims and stops", "routed-logo", sequence},
    {"Edit single stitches", "precut-applique", stitches},
}};

// Kept apart from the tutorials' own samples: compensated-overlaps appears here with no tutorial,
// and routed-logo is listed once though two tutorials use it. A name added here must be one that
// `samples::build` knows, or picking it ends in the error toast.
constexpr std::array<std::string_view, 8> sample_list = {
    "stitch-sampler", "curved-satin-text", "fills-with-holes", "compensated-overlaps",
    "bordered-patch", "precut-applique",   "routed-logo",      "personalized-grid",
};

}  // namespace tutorial_detail
}  // namespace

std::span<const Tutorial> table() { return tutorial_detail::all; }

// With eight tutorials the highest index is 7, so 3 gives the fourth and 12 gives the last. The
// subtraction is unsigned and relies on the table never being empty.
const Tutorial& shown(std::size_t index) {
  return tutorial_detail::all[std::min(index, tutorial_detail::all.size() - 1)];
}

std::span<const std::string_view> samples() { return tutorial_detail::sample_list; }

std::string_view sample_title(std::string_view sample) { return tavelo::samples::title(sample); }

std::string open_label(std::string_view sample) {
  // The title is made a std::string first because a literal and a string_view cannot be joined
  // with +.
  return "Open the sample: " + std::string(tavelo::samples::title(sample));
}

std::string step_number(std::size_t index) { return std::to_string(index + 1) + "."; }

// The sheet closes before the build is tried, so it is gone on the failure path too and the toast
// is what remains.
void pick(App& app, Host& host, std::string_view sample) {
  app.close_sheet();
  // The font cache is made on first need and stays with the app, so later picks reuse it. This has
  // to come before the build, which dereferences the pointer.
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  auto design = tavelo::samples::build(sample, *app.fonts);
  if (!design) {
    app.toast_err("That sample is missing");
    return;
  }
  // The empty optional sits where `open_project` passes the file's path, as a sample comes from no
  // file. The design is moved from here, so the toast below takes its title from the sample name
  // and not from the design.
  app.show_in_tab(std::move(*design), std::nullopt, host);
  app.toast("Opened the sample \u201c" + std::string(tavelo::samples::title(sample)) + "\u201d");
}

}  // namespace tutorials
}  // namespace tavelo::app
