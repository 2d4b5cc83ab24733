/*
 * Derives views of a stitch list without altering it (pause positions, stand-alone pieces, record
 * counts, a bounding box) and checks a planned list for consistency. The pause positions drive the
 * split, which walks the records while tracking the current colour block, so that a piece takes
 * along its own slice of colours and threads. Moves added to and from the hoop centre are divided
 * into machine steps by the integer helpers at the top. Metas match stitches by position and
 * colours match blocks by position, so code that adds or drops records must keep these lists in
 * step.
 */
#include "pattern/pattern.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <ranges>

#include "zorl/core/numeric.hpp"

namespace tavelo::pattern {

namespace {

// round(v * i / n) with halves away from zero, exact in integers. |v| < 2^32 and
// i <= n < 2^26, so the product fits comfortably in 64 bits; the result never
// exceeds |v| and so always fits in 32.
std::int32_t scaled(std::int64_t v, std::int64_t i, std::int64_t n) {
  const std::int64_t p = v * i;
  // Adding half the divisor to the magnitude before dividing rounds halves up, and the sign is put
  // back afterwards. For v = -250, i = 1, n = 4 this is (500 + 4) / 8 = 63, returned as -63.
  const std::int64_t q = (2 * (p < 0 ? -p : p) + n) / (2 * n);
  return static_cast<std::int32_t>(p < 0 ? -q : q);
}

// Number of machine steps needed to reach (x, y) from the origin.
std::int64_t steps_to(std::int32_t x, std::int32_t y) {
  // The longer axis decides, since one step may move up to max_step on both axes at once. (300,
  // -50) needs (300 + 120) / 121 = 3 steps, and the origin itself needs 0.
  const std::int64_t m = std::max(std::llabs(x), std::llabs(y));
  return (m + max_step - 1) / max_step;
}

bool has_note(const Pattern& p, std::size_t index) {
  return std::any_of(p.pause_notes.begin(), p.pause_notes.end(),
                     [&](const PauseNote& n) { return n.index == index; });
}

}  // namespace

// The positions come out in increasing order, which the split relies on. A colour change without a
// note is not a pause, so its blocks stay together in one piece.
std::vector<std::size_t> Pattern::pauses() const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < stitches.size(); ++i) {
    const Cmd c = stitches[i].cmd;
    if (c == Cmd::Stop || (c == Cmd::ColorChange && has_note(*this, i))) out.push_back(i);
  }
  return out;
}

// Records are retagged in place and none is added, so metas and note indices remain valid. With
// colours A, B and one stop inside the first block, the result has colours A, A, B.
Pattern Pattern::stops_as_color_changes() const {
  Pattern out;
  out.stitches = stitches;
  out.metas = metas;
  out.pause_notes = pause_notes;
  if (!colours.empty()) out.colours.push_back(colours[0]);
  if (!threads.empty()) out.threads.push_back(threads[0]);
  std::size_t block = 0;
  auto add = [&](std::size_t b) {
    if (b < colours.size()) out.colours.push_back(colours[b]);
    if (b < threads.size()) out.threads.push_back(threads[b]);
  };
  for (Stitch& s : out.stitches) {
    if (s.cmd == Cmd::Stop) {
      s.cmd = Cmd::ColorChange;
      add(block);  // a pause is a new block sewn with the same thread
    } else if (s.cmd == Cmd::ColorChange) {
      // Counts the original colour changes alone. Advancing at a former stop as well would give
      // the blocks after it the wrong thread.
      ++block;
      add(block);
    }
  }
  return out;
}

std::vector<Pattern> Pattern::split_at_pauses(bool return_to_start) const {
  std::vector<std::size_t> bounds_at = pauses();
  // The end of the list serves as a last bound, so the section after the final pause goes through
  // the same loop and a pattern without pauses yields at most one piece.
  bounds_at.push_back(stitches.size());
  const Meta travel{no_object, kind_travel};
  const Meta command{no_object, kind_command};

  std::vector<Pattern> out;
  std::size_t start = 0;
  std::size_t block = 0;
  for (const std::size_t end : bounds_at) {
    Pattern piece;
    const std::size_t first_block = block;
    const std::size_t stop = std::min(end, stitches.size());
    for (std::size_t i = start; i < stop; ++i) {
      const Stitch& s = stitches[i];
      // Each piece gets a single End of its own below, so those of the source are left out.
      if (s.cmd == Cmd::End) continue;
      piece.stitches.push_back(s);
      piece.metas.push_back(i < metas.size() ? metas[i] : command);
      if (s.cmd == Cmd::ColorChange) ++block;
    }
    // Copies the entries for blocks first_block to block, both included, clamped to what the
    // source holds. A list too short to reach first_block leaves the target empty.
    auto slice = [&](const auto& source, auto& target) {
      if (source.empty() || first_block > source.size() - 1) return;
      const std::size_t last = std::min(block, source.size() - 1);
      if (first_block > last) return;
      target.assign(source.begin() + static_cast<std::ptrdiff_t>(first_block),
                    source.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    };
    slice(colours, piece.colours);
    slice(threads, piece.threads);

    std::size_t lead = 0;
    if (!piece.stitches.empty()) {
      const auto [x, y, cmd] = piece.stitches.front();
      const std::int64_t n = steps_to(x, y);
      if (n >= 2) {
        std::vector<Stitch> jumps;
        // Stops at n - 1 because the piece's first record makes the last step itself. A start at
        // (300, 0) gets jumps at 100 and 200.
        for (std::int64_t i = 1; i < n; ++i) jumps.push_back({scaled(x, i, n), scaled(y, i, n), Cmd::Jump});
        lead = jumps.size();
        piece.stitches.insert(piece.stitches.begin(), jumps.begin(), jumps.end());
        piece.metas.insert(piece.metas.begin(), lead, travel);
      }
    }
    for (const PauseNote& note : pause_notes) {
      if (note.index > start && note.index < end) piece.pause_notes.push_back({note.index - start + lead, note.text});
    }
    if (return_to_start && !piece.stitches.empty()) {
      const auto [x, y, cmd] = piece.stitches.back();
      if (x != 0 || y != 0) {
        const std::int64_t m = std::max<std::int64_t>(steps_to(x, y), 1);
        // Runs up to m, unlike the way in, so that the last jump lands exactly on the origin. From
        // x = 250 the three jumps go to 167, 83 and 0.
        for (std::int64_t l = 1; l <= m; ++l) {
          piece.stitches.push_back({static_cast<std::int32_t>(x - scaled(x, l, m)),
                                    static_cast<std::int32_t>(y - scaled(y, l, m)), Cmd::Jump});
          piece.metas.push_back(travel);
        }
      }
    }
    Stitch last{};
    if (!piece.stitches.empty()) last = piece.stitches.back();
    piece.stitches.push_back({last.x, last.y, Cmd::End});
    piece.metas.push_back(command);

    // A section that sews nothing, such as one between two adjacent pauses, is dropped here, but
    // the block count below still moves on for the sections after it.
    if (piece.count(Cmd::Stitch) > 0) out.push_back(std::move(piece));
    // The pause record belongs to neither piece, so its colour change has to be counted here.
    // After a Stop the next piece begins with the same block and thread.
    if (end < stitches.size() && stitches[end].cmd == Cmd::ColorChange) ++block;
    start = end + 1;
  }
  return out;
}

std::size_t Pattern::count(Cmd cmd) const {
  return static_cast<std::size_t>(
      std::count_if(stitches.begin(), stitches.end(), [cmd](const Stitch& s) { return s.cmd == cmd; }));
}

Bounds Pattern::bounds() const {
  // Jumps that step in from the hoop centre before sewing starts, or go back to it after
  // the last stitch, move the frame but sew nothing: counting them made a design placed
  // off centre measure as reaching the centre. The jump that brings the needle to where
  // sewing starts counts, as do the jumps between stitches.
  const auto sews = [](const Stitch& s) { return s.cmd == Cmd::Stitch; };
  auto first = std::ranges::find_if(stitches, sews);
  // The base of the reverse iterator lies one past the last stitch, which makes it the exclusive
  // end of the range.
  auto last = std::ranges::find_if(stitches | std::views::reverse, sews).base();
  if (first == stitches.end()) {
    first = stitches.begin();
    last = stitches.end();
  } else {
    const auto lead = std::ranges::find(std::ranges::subrange(stitches.begin(), first) | std::views::reverse, Cmd::Jump,
                                        &Stitch::cmd);
    // Moves the start back to the last jump before the first stitch. When there is no such jump
    // the base equals the beginning and the range starts at the stitch.
    if (lead.base() != stitches.begin()) first = std::prev(lead.base());
  }
  std::int32_t min_x = std::numeric_limits<std::int32_t>::max();
  std::int32_t min_y = min_x;
  std::int32_t max_x = std::numeric_limits<std::int32_t>::min();
  std::int32_t max_y = max_x;
  for (auto it = first; it != last; ++it) {
    const Stitch& s = *it;
    if (s.cmd != Cmd::Stitch && s.cmd != Cmd::Jump) continue;
    min_x = std::min(min_x, s.x);
    min_y = std::min(min_y, s.y);
    max_x = std::max(max_x, s.x);
    max_y = std::max(max_y, s.y);
  }
  // The limits still stand reversed when no stitch or jump was seen.
  if (min_x > max_x) return {};
  return {min_x, min_y, max_x, max_y};
}

std::int32_t to_units(double mm) noexcept { return zorl::core::saturate_round<std::int32_t>(mm * 10.0); }

double to_mm(std::int32_t units) noexcept { return units / 10.0; }

std::optional<std::string> planned_fault(const Pattern& p) {
  using std::to_string;
  if (p.stitches.empty() || p.stitches.back().cmd != Cmd::End) return "the stitch list does not end with an End record";
  // With the last record known to be an End, a count of one also rules out an End in the middle.
  if (p.count(Cmd::End) != 1) return "the stitch list has more than one End record";
  const std::size_t changes = p.count(Cmd::ColorChange);
  // A list holding just its End record has no colour block; otherwise n changes separate n + 1
  // blocks.
  const std::size_t blocks = p.stitches.size() == 1 ? 0 : changes + 1;
  if (p.colours.size() != blocks)
    return "the stitch list has " + to_string(blocks) + " colour blocks but " + to_string(p.colours.size()) + " colours";
  if (p.threads.size() != blocks)
    return "the stitch list has " + to_string(blocks) + " colour blocks but " + to_string(p.threads.size()) + " threads";
  if (p.metas.size() != p.stitches.size()) return "the stitch list has a different number of metas and stitches";
  for (std::size_t i = 0; i < p.pause_notes.size(); ++i) {
    const std::size_t at = p.pause_notes[i].index;
    if (i > 0 && at <= p.pause_notes[i - 1].index) return "the pause notes are not in increasing order";
    // The range test comes first, as it guards the lookups after it.
    if (at >= p.stitches.size() || (p.stitches[at].cmd != Cmd::Stop && p.stitches[at].cmd != Cmd::ColorChange))
      return "pause note " + to_string(i) + " does not point at a stop or a colour change";
  }
  bool open = false;  // thread sewn since the last trim
  for (std::size_t i = 0; i < p.stitches.size(); ++i) {
    switch (p.stitches[i].cmd) {
      case Cmd::Stitch: open = true; break;
      case Cmd::Trim: open = false; break;
      case Cmd::ColorChange:
      case Cmd::Stop:
        if (open) return "record " + to_string(i) + " changes colour or stops without a trim before it";
        break;
      default: break;
    }
  }
  return std::nullopt;
}

}  // namespace tavelo::pattern
