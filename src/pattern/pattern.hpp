// The stitch list: every needle point of a design in sewing order, in 0.1 mm machine
// units, with the bookkeeping the checks, the canvas and the file writers need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/rgb.hpp"
#include "block/block.hpp"

namespace tavelo::pattern {

// Stored as one byte; the values are written into no file directly but tests and
// tools compare them, so they never change.
enum class Cmd : std::uint8_t {
  Stitch = 0,       // needle goes down here
  Jump = 1,         // frame moves here without sewing
  Trim = 2,         // thread is cut here
  Stop = 3,         // machine pauses (operator action, same thread)
  ColorChange = 4,  // machine changes to the next colour block's thread
  End = 5,          // end of the design; always the last record
};

// One needle point. Trim, Stop, ColorChange and End records carry the current needle
// position: they never move the frame in a planned pattern.
struct Stitch {
  std::int32_t x = 0;  // 0.1 mm, to the right
  std::int32_t y = 0;  // 0.1 mm, downwards
  Cmd cmd = Cmd::Stitch;

  friend bool operator==(const Stitch&, const Stitch&) = default;
};

inline constexpr std::uint32_t no_object = 0xFFFFFFFFu;
inline constexpr StitchKind kind_travel = StitchKind::Travel;  // travel, gap stitches and jumps added by the plan
inline constexpr StitchKind kind_command = StitchKind::Tie;    // ties and the command records the plan adds

// What one stitch belongs to. Any kind other than the two above is the producing
// block's kind, copied unchanged.
struct Meta {
  std::uint32_t object = no_object;  // position in the design's object list
  StitchKind kind = kind_command;

  friend bool operator==(const Meta&, const Meta&) = default;
};

// The thread sewn in one colour block.
struct Colour {
  Rgb rgb;
  std::string name;

  friend bool operator==(const Colour&, const Colour&) = default;
};

// A text shown at a pause; `index` is the position of its Stop or ColorChange record.
struct PauseNote {
  std::size_t index = 0;
  std::string text;

  friend bool operator==(const PauseNote&, const PauseNote&) = default;
};

// Smallest box around the Stitch and Jump records; all zero when there are none.
struct Bounds {
  std::int32_t min_x = 0;
  std::int32_t min_y = 0;
  std::int32_t max_x = 0;
  std::int32_t max_y = 0;

  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// One machine step of the moves the pause views add, on each axis.
inline constexpr std::int32_t max_step = 121;

struct Pattern {
  std::vector<Stitch> stitches;
  // One per stitch in a planned pattern; a pattern read from a machine file has none,
  // so every consumer must tolerate a list shorter than `stitches`.
  std::vector<Meta> metas;
  std::vector<Colour> colours;          // one per colour block
  std::vector<std::size_t> threads;     // design thread index, one per colour block
  std::vector<PauseNote> pause_notes;   // increasing index order

  friend bool operator==(const Pattern&, const Pattern&) = default;

  // Positions of the Stop records and of the ColorChange records that carry a note.
  std::vector<std::size_t> pauses() const;
  // A copy in which every Stop is a ColorChange opening a block of the same thread.
  Pattern stops_as_color_changes() const;
  // One stand-alone pattern per pause-free section that sews at least one stitch,
  // entered from the hoop centre in machine steps and, when asked, returning to it.
  std::vector<Pattern> split_at_pauses(bool return_to_start) const;
  std::size_t count(Cmd cmd) const;
  // The box of the stitches, the jumps between them and the jump to where sewing starts;
  // a pattern that sews nothing is boxed by its jumps.
  Bounds bounds() const;
};

// Millimetres to units: times 10, halves away from zero, saturated to 32 bits, NaN 0.
std::int32_t to_units(double mm) noexcept;
double to_mm(std::int32_t units) noexcept;

// The first broken invariant of a planned pattern as a sentence, or none. Checks the
// single final End, the colour and thread counts, the metas length, the pause notes and
// the trim before every colour change and stop; it is meant for tests of producers.
std::optional<std::string> planned_fault(const Pattern& pattern);

}  // namespace tavelo::pattern
