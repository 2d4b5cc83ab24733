/*
 * Works out where a stitch plan breaks into blocks and colours, and moves a Sewout's position over
 * it. Positions run from 0 to n inclusive. The steps share three fields: `held` says that the
 * position limits what is shown, `playing` that it advances, and with `held` off the whole design
 * counts as shown, so a step then starts from an end and not from the stored position.
 */
#include "app/state/panels/sewout_player.hpp"

#include <algorithm>
#include <cmath>

#include "app/state/core/app.hpp"
#include "app/state/documents/background.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::app {

namespace {

// Every Stop and ColorChange record of `plan`, in order: where its blocks break.
std::vector<std::size_t> breaks_of(const pattern::Pattern& plan) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < plan.stitches.size(); ++i) {
    const pattern::Cmd c = plan.stitches[i].cmd;
    if (c == pattern::Cmd::Stop || c == pattern::Cmd::ColorChange) out.push_back(i);
  }
  return out;
}

// The figures of `plan` from where its blocks break (every Stop and ColorChange record)
// and its pauses.
SewoutPlan from_breaks(const pattern::Pattern& plan, std::span<const std::size_t> breaks,
                       std::vector<std::size_t> pauses) {
  // With 6 records, a Stop at 2 and a ColorChange at 4, bounds are 0, 3, 5, 6 and segments 0 to 4
  // and 4 to 6. `doc` and `generation` stay 0 here.
  SewoutPlan out;
  const std::size_t n = plan.stitches.size();
  out.n = n;
  out.bounds.reserve(breaks.size() + 2);
  out.bounds.push_back(0);
  const auto colour_of = [&](std::size_t block) {
    return block < plan.colours.size() ? plan.colours[block].rgb : no_block_colour;
  };
  std::size_t from = 0;
  for (const std::size_t i : breaks) {
    out.bounds.push_back(i + 1);
    // A Stop makes a bound but does not end a colour segment.
    if (plan.stitches[i].cmd != pattern::Cmd::ColorChange) continue;
    // The number of segments so far is also the index of the colour block being closed.
    out.segments.push_back({from, i, colour_of(out.segments.size())});
    from = i;
  }
  // Repeats n when the last record is a break, and gives 0, 0 for an empty plan; block_step copes,
  // as it looks for strictly greater or smaller bounds.
  out.bounds.push_back(n);
  if (n > 0) out.segments.push_back({from, n, colour_of(out.segments.size())});
  out.stops = std::move(pauses);
  return out;
}

}  // namespace

SewoutPlan sewout_plan(const pattern::Pattern& plan) { return from_breaks(plan, breaks_of(plan), plan.pauses()); }

SewoutPlan sewout_plan(const pattern::Pattern& plan, const PlanTally& tally) {
  return from_breaks(plan, tally.breaks, tally.pauses);
}

SewoutPlan sewout_plan(const Doc& doc) {
  if (const PlanTally* landed = landed_tally(doc)) return sewout_plan(doc.plan, *landed);
  return sewout_plan(doc.plan);
}

std::vector<std::size_t> block_bounds(const pattern::Pattern& plan) {
  std::vector<std::size_t> out{0};
  for (const std::size_t i : breaks_of(plan)) out.push_back(i + 1);
  out.push_back(plan.stitches.size());
  return out;
}

void stitch_step(Sewout& s, std::size_t n, std::int64_t d) {
  // Signed, so that a step back from 0 clamps instead of wrapping round.
  const auto count = static_cast<std::int64_t>(n);
  // The stored position may exceed n if the plan has become shorter, hence the min. Not held, with
  // n 100, a step of -1 lands on 99 and +1 on 1.
  const std::int64_t start = s.held ? static_cast<std::int64_t>(std::min(s.position, n)) : (d < 0 ? count : 0);
  s.playing = false;
  s.held = true;
  s.position = static_cast<std::size_t>(std::clamp<std::int64_t>(start + d, 0, count));
}

// Needs `bounds` in ascending order for the binary searches. With 0, 3, 5, 6, position 3 goes on
// to 5 or back to 0; with no bound left it stays put.
void block_step(Sewout& s, std::span<const std::size_t> bounds, std::size_t n, bool forward) {
  const std::size_t c = s.held ? s.position : (forward ? 0 : n);
  std::size_t to = c;
  if (forward) {
    const auto it = std::ranges::upper_bound(bounds, c);
    if (it != bounds.end()) to = *it;
  } else {
    const auto it = std::ranges::lower_bound(bounds, c);
    if (it != bounds.begin()) to = *std::prev(it);
  }
  s.position = to;
  s.playing = false;
  // Reaching n lets go of the position, whereas stitch_step keeps holding there.
  s.held = to < n;
}

void press_play(Sewout& s, std::size_t n, bool was_playing) {
  if (was_playing) {
    s.playing = false;
    return;
  }
  if (!s.held || s.position >= n) s.position = 0;
  s.playing = true;
  s.held = true;
}

void show_whole(Sewout& s, std::size_t n) {
  s.playing = false;
  s.held = false;
  s.position = n;
}

std::size_t scrub_position(float t, std::size_t n) {
  // NaN (a track of no width) counts as the start.
  const float held = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  // In doubles: a float product loses whole stitches on plans of a few hundred thousand.
  const double at = std::round(static_cast<double>(held) * static_cast<double>(n));
  // Half of 5 points is 2.5, which rounds to 3.
  return std::min(static_cast<std::size_t>(at), n);
}

void scrub_to(Sewout& s, std::size_t n, float t) {
  s.position = scrub_position(t, n);
  // With n 0 this is false for every t, so an empty plan is never held.
  s.held = s.position < n;
  s.playing = false;
}

void step_stitch(App& app, std::int64_t d) { stitch_step(app.front.sewout, app.front.plan.stitches.size(), d); }

void step_block(App& app, bool forward) {
  block_step(app.front.sewout, block_bounds(app.front.plan), app.front.plan.stitches.size(), forward);
}

}  // namespace tavelo::app
