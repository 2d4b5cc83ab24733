#include "formats/codec/codec.hpp"

#include <functional>

namespace tavelo::formats {

namespace {

using pattern::Stitch;

// The summary built record by record, with as little work as a stitch or a jump allows:
// it runs on every record of every write. The rarer commands take a branch of their own.
struct Tally {
  std::size_t records = 0, jumps = 0, trims = 0, stops = 0, changes = 0, ends = 0;
  std::array<std::size_t, 6> before_end{};
  std::int32_t min_x = std::numeric_limits<std::int32_t>::max(), min_y = min_x;
  std::int32_t max_x = std::numeric_limits<std::int32_t>::min(), max_y = max_x;

  void add(const Stitch& s) {
    ++records;
    if (detail::moves_freely(s.cmd)) [[likely]] {
      jumps += s.cmd == Cmd::Jump;
      min_x = std::min(min_x, s.x);
      min_y = std::min(min_y, s.y);
      max_x = std::max(max_x, s.x);
      max_y = std::max(max_y, s.y);
      return;
    }
    switch (s.cmd) {
      case Cmd::Trim: ++trims; break;
      case Cmd::Stop: ++stops; break;
      case Cmd::ColorChange: ++changes; break;
      case Cmd::End:
        if (ends == 0) before_end = counts(records - 1);
        ++ends;
        return;
      default:  // no command: the encoders write nothing for it
        --records;
        return;
    }
  }

  // The counts by command after `n` records, of which every one not counted otherwise
  // is a stitch.
  std::array<std::size_t, 6> counts(std::size_t n) const {
    return {n - jumps - trims - stops - changes - ends, jumps, trims, stops, changes, ends};
  }

  Summary summary() const {
    Summary out;
    out.counts = counts(records);
    out.before_end = ends == 0 ? out.counts : before_end;
    out.records = records;
    if (min_x <= max_x) out.bounds = {min_x, min_y, max_x, max_y};
    return out;
  }
};

// The last record that is not End, of the list or, when `fitted`, of the list fitting
// makes of it. Fitting puts records only in front of a record, and in front of an End
// only Jumps to where it moved, so the answer lies among the trailing Ends and the
// record before them; the scan never goes further.
std::optional<Stitch> last_not_end(std::span<const Stitch> s, bool fitted) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i].cmd != Cmd::End) return s[i];
    if (fitted) {
      const std::int32_t px = i > 0 ? s[i - 1].x : 0, py = i > 0 ? s[i - 1].y : 0;
      if (s[i].x != px || s[i].y != py) return Stitch{s[i].x, s[i].y, Cmd::Jump};
    }
  }
  return std::nullopt;
}

}  // namespace

std::string filter_label(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) out.push_back(c);
  }
  return out;
}

std::string too_many_colour_changes() {
  return "this file has more than " + std::to_string(max_colour_changes) + " colour changes, more than any design sews";
}

std::vector<Delta> deltas(std::span<const Stitch> stitches) {
  std::vector<Delta> out;
  out.reserve(stitches.size());
  each_delta(stitches, [&](const Delta& d) { out.push_back(d); });
  return out;
}

Summary summarize(std::span<const Stitch> stitches) {
  Tally t;
  for (const Stitch& s : stitches) t.add(s);
  Summary out = t.summary();
  out.last_not_end = last_not_end(stitches, false);
  return out;
}

Summary summarize_fitted(std::span<const Stitch> stitches, std::int32_t limit) {
  Tally t;
  std::vector<std::size_t> fit_at;
  bool fit_listed = true;
  each_fitted(stitches, limit, [&t](const Stitch& s, const Delta&) { t.add(s); },
              [&](std::size_t i) {
                if (fit_at.size() < Summary::fit_list_size) {
                  fit_at.push_back(i);
                } else {
                  fit_listed = false;
                }
              });
  Summary out = t.summary();
  out.fit_at = std::move(fit_at);
  out.fit_listed = fit_listed;
  out.last_not_end = last_not_end(stitches, !out.as_they_are());
  return out;
}

std::optional<Pattern> fit_moves(const Pattern& pattern, std::int32_t limit) {
  const std::span<const Stitch> in = pattern.stitches;
  const Summary summary = summarize_fitted(in, limit);
  if (summary.as_they_are()) return std::nullopt;
  const std::size_t records = summary.records;

  Pattern out;
  out.colours = pattern.colours;
  out.threads = pattern.threads;
  out.stitches.reserve(records);
  const bool with_metas = !pattern.metas.empty();
  if (with_metas) out.metas.reserve(records);
  // The new index of every old record, kept only when pause notes need it.
  std::vector<std::size_t> moved_to;
  if (!pattern.pause_notes.empty()) moved_to.reserve(in.size());
  std::size_t next = 0;  // the input record that comes next
  each_fitted(in, limit, [&](const Stitch& s, const Delta&) {
    // Added records take the meta of the record they lead to.
    if (with_metas) out.metas.push_back(next < pattern.metas.size() ? pattern.metas[next] : pattern::Meta{});
    out.stitches.push_back(s);
    const std::less<const Stitch*> before;
    if (!before(&s, in.data()) && before(&s, in.data() + in.size())) {
      if (!pattern.pause_notes.empty()) moved_to.push_back(out.stitches.size() - 1);
      ++next;
    }
  });
  for (const auto& note : pattern.pause_notes) {
    out.pause_notes.push_back({note.index < moved_to.size() ? moved_to[note.index] : note.index, note.text});
  }
  return out;
}

Pattern Reader::finish() && {
  if (pattern.stitches.empty() || pattern.stitches.back().cmd != Cmd::End) pattern.stitches.push_back({x, y, Cmd::End});
  return std::move(pattern);
}

}  // namespace tavelo::formats
