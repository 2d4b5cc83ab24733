// The sew-out player's steps over the per-document sew-out state (stepping by stitches and
// by colour blocks, the play button, scrubbing, showing the whole design) and the plan's
// figures the player steps and paints by, worked out once per plan. The frame's own
// advance while playing is the shell's tick (`tick_simulation`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/rgb.hpp"

namespace tavelo::pattern {
struct Pattern;
}

namespace tavelo::app {

class App;
struct Doc;
struct PlanTally;
struct Sewout;

// One coloured stretch of the scrub track: needle points `from` up to `to`.
struct SewoutSegment {
  std::size_t from = 0;
  std::size_t to = 0;
  Rgb rgb;
  friend bool operator==(const SewoutSegment&, const SewoutSegment&) = default;
};

// What the player needs of one plan; `doc` and `generation` name the plan it was made from.
struct SewoutPlan {
  std::uint64_t doc = 0;
  std::uint64_t generation = 0;
  std::size_t n = 0;                    // needle points, every command counted
  std::vector<std::size_t> bounds;      // 0, i + 1 for every Stop and ColorChange at i, then n
  std::vector<SewoutSegment> segments;  // split at the colour changes; grey past the block list
  std::vector<std::size_t> stops;       // the plan's pauses
  friend bool operator==(const SewoutPlan&, const SewoutPlan&) = default;
};

inline constexpr Rgb no_block_colour{128, 128, 128};

// The figures of `plan`, walked once; the player keeps them until the plan is new.
SewoutPlan sewout_plan(const pattern::Pattern& plan);
// The same from the tally that came with `plan`, without walking its records.
SewoutPlan sewout_plan(const pattern::Pattern& plan, const PlanTally& tally);
// The figures of the document's plan: from its tally when the plan came with one.
SewoutPlan sewout_plan(const Doc& doc);
// The block bounds alone, for a step that has no kept figures at hand.
std::vector<std::size_t> block_bounds(const pattern::Pattern& plan);

// ---- the steps, over plain values ----

// Back or on by `d` stitches from the shown position (from the end back, or from the start
// on, when the player is not simulating); pauses and simulates.
void stitch_step(Sewout& s, std::size_t n, std::int64_t d);
// To the next (or previous) block bound; a step that reaches n shows the whole design.
void block_step(Sewout& s, std::span<const std::size_t> bounds, std::size_t n, bool forward);
// The play button, `was_playing` as the frame began: pause, or play from where the player
// stands, rewinding first when it was not simulating or stood at the end.
void press_play(Sewout& s, std::size_t n, bool was_playing);
// "Show the whole design".
void show_whole(Sewout& s, std::size_t n);
// t (clamped to 0..1) of the way through n needle points, halves away from zero.
std::size_t scrub_position(float t, std::size_t n);
// The slider's pick at t; a pick at the end shows the whole design.
void scrub_to(Sewout& s, std::size_t n, float t);

// ---- the same on the front document ----

void step_stitch(App& app, std::int64_t d);
void step_block(App& app, bool forward);

}  // namespace tavelo::app
