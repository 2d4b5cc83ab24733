// The production worksheet: one self-contained HTML page that travels with a machine
// file to the person at the machine (the stitch picture, the job's figures, the sewing
// sequence with needles, the needle setup, pauses, notes, objects and a sew-out
// checklist), with its own style sheet and the picture embedded as a data URI.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/design.hpp"
#include "formats/formats.hpp"
#include "production/production.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::worksheet {

// How the design size is shown.
enum class Units : std::uint8_t { Millimetres, Inches };

// What the page is made of; it only borrows.
struct WorksheetInput {
  const design::Design& design;
  const pattern::Pattern& pattern;  // the design's final stitch list
  std::span<const production::NeedleStop> plan;
  std::string_view machine;       // the machine's name
  std::string_view machine_file;  // the file the sheet goes with
  std::span<const std::uint8_t> png;  // the picture, PNG-encoded (preview_png)
  // Thread codes loaded on the machine, entry 0 on needle 1; empty: not known.
  std::span<const std::string> loaded;
  std::uint32_t spm = 0;      // stitches per minute; 0 is taken as 1 for the estimate
  std::uint8_t needles = 0;   // the machine's needle count
  Units units = Units::Millimetres;
  std::optional<std::string_view> files;  // a note on the job's machine files
  formats::Clock clock;                // today's date comes from it; empty: the system clock
};

// The page. Every text from the design, the machine or the person is escaped. Never fails.
std::string html(const WorksheetInput& input);

// The stitch picture at 6 pixels per millimetre on `background` (the design's fabric
// colour), as a PNG of 8-bit RGBA pixels. Empty only if the encoder fails, which it does
// not short of memory; a partial PNG is never returned.
std::vector<std::uint8_t> preview_png(const pattern::Pattern& pattern, Rgb background);

// Who the sheet is for: the machine, what is loaded on it and how sizes are shown.
struct SheetFor {
  const production::Machine& machine;
  std::span<const std::string> loaded;  // as `WorksheetInput::loaded`; the needle plan gets the same list
  Units units = Units::Millimetres;
  std::string_view machine_file;           // the file the sheet goes with
  std::optional<std::string_view> note;    // printed under the files heading
  formats::Clock clock;                    // as `WorksheetInput::clock`
};

// A worksheet with what it was made of, so the machine file written beside it selects
// the same needles the page lists.
struct Sheet {
  std::string html;
  std::vector<std::uint8_t> png;             // the stitch picture the page shows
  std::vector<std::uint8_t> needles;         // the needle of each step of the needle plan
  std::vector<std::uint8_t> block_needles;   // the needle of every colour block, what a DSB selects
};

// The one way a worksheet is made, for the command line and the window alike: the
// needle plan on that machine, the picture on the design's fabric colour, the page.
// Never fails.
Sheet make_sheet(const design::Design& design, const pattern::Pattern& pattern, const SheetFor& job);

// The escaping of every text the page shows: the same rule as the SVG files'.
std::string esc(std::string_view text);

}  // namespace tavelo::worksheet
