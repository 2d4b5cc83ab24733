// The machine-file codec: the pieces every format's encoder and decoder share (bytes,
// moves between needle points, fitting long moves to a record, the decoders'
// accumulator, the record limits, the header label, little-endian numbers). It sits
// below the formats; the format table and the one writer and reader sit above them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "pattern/pattern.hpp"
#include "zorl/core/numeric.hpp"

namespace tavelo::formats {

using pattern::Cmd;
using pattern::Pattern;
using Bytes = std::vector<std::uint8_t>;

// One move of the stitch list: position minus the previous one, the first from (0, 0).
struct Delta {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  Cmd cmd = Cmd::Stitch;

  friend bool operator==(const Delta&, const Delta&) = default;
};

std::vector<Delta> deltas(std::span<const pattern::Stitch> stitches);

// Calls `f(delta)` for every stitch in order, without building the list. Positions far
// apart wrap in 32 bits instead of overflowing.
template <class F>
void each_delta(std::span<const pattern::Stitch> stitches, F&& f) {
  std::uint32_t px = 0, py = 0;
  for (const auto& s : stitches) {
    const auto x = static_cast<std::uint32_t>(s.x), y = static_cast<std::uint32_t>(s.y);
    f(Delta{static_cast<std::int32_t>(x - px), static_cast<std::int32_t>(y - py), s.cmd});
    px = x;
    py = y;
  }
}

// The label as file headers carry it: printable ASCII (32..126) only, others dropped.
std::string filter_label(std::string_view label);

// The largest move on each axis that one record of each machine format carries. EXP and
// JEF stop at 127 because -128 is their escape byte 0x80.
inline constexpr std::int32_t dst_limit = 121;
inline constexpr std::int32_t dsb_limit = 255;
inline constexpr std::int32_t exp_limit = 127;
inline constexpr std::int32_t jef_limit = 127;
inline constexpr std::int32_t pec_limit = 2047;

// The most colour changes a machine file is read with, far beyond any design. Every
// colour block gets a named colour of its own (40 bytes, from as little as 3 bytes of
// file), so a file of nothing but colour changes would cost over ten times its size;
// beyond this it is refused before those colours are made.
inline constexpr std::size_t max_colour_changes = 65535;

// The sentence a file beyond max_colour_changes is refused with.
std::string too_many_colour_changes();

// A 64-bit sum brought back to 32 bits, saturating at the range's ends.
inline std::int32_t saturate32(std::int64_t v) noexcept {
  // Every caller's value is a sum of a few 32-bit numbers, far inside the 2^53 a double
  // holds exactly; the test in front keeps the decoders' hot loops on integers.
  if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
    return static_cast<std::int32_t>(v);
  }
  return zorl::core::saturate_cast<std::int32_t>(static_cast<double>(v));
}

namespace detail {

inline bool moves_freely(Cmd cmd) { return static_cast<std::uint8_t>(cmd) <= static_cast<std::uint8_t>(Cmd::Jump); }

// round(d * i / n), halves away from zero, exact; |d| < 2^33 and n < 2^27 keep it in range.
inline std::int64_t scaled(std::int64_t d, std::int64_t i, std::int64_t n) {
  const std::int64_t p = d * i;
  const std::int64_t q = (2 * (p < 0 ? -p : p) + n) / (2 * n);
  return p < 0 ? -q : q;
}

inline std::int64_t steps_for(std::int64_t dx, std::int64_t dy, std::int64_t limit) {
  const std::int64_t m = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  return std::max<std::int64_t>((m + limit - 1) / limit, 1);
}

// Calls `f` with the records that fit `s` (reached from (px, py)) to `limit`, then `s`.
template <class F>
[[gnu::noinline]] void split(std::int64_t px, std::int64_t py, const pattern::Stitch& s, std::int64_t limit,
                             F& f) {
  using pattern::Stitch;
  const std::int64_t dx = s.x - px;
  const std::int64_t dy = s.y - py;
  // A long stitch becomes shorter stitches along the same line rather than jumps:
  // machines reading DST cut the thread on the third jump in a row.
  const std::int64_t n = steps_for(dx, dy, limit);
  const Cmd step = moves_freely(s.cmd) ? s.cmd : Cmd::Jump;
  const std::int64_t last = moves_freely(s.cmd) ? n - 1 : n;
  std::int64_t qx = px, qy = py;
  for (std::int64_t k = 1; k <= last; ++k) {
    const Stitch mid{saturate32(px + scaled(dx, k, n)), saturate32(py + scaled(dy, k, n)), step};
    f(mid, Delta{static_cast<std::int32_t>(mid.x - qx), static_cast<std::int32_t>(mid.y - qy), step});
    qx = mid.x;
    qy = mid.y;
  }
  f(s, Delta{static_cast<std::int32_t>(s.x - qx), static_cast<std::int32_t>(s.y - qy), s.cmd});
}

// Whether the record needs records in front of it to fit `limit`. Written without
// branches: it runs on every record of every write.
inline bool needs_fitting(std::int64_t dx, std::int64_t dy, Cmd cmd, std::int64_t limit) {
  const auto span = static_cast<std::uint64_t>(2 * limit);
  const bool beyond = (static_cast<std::uint64_t>(dx + limit) > span) | (static_cast<std::uint64_t>(dy + limit) > span);
  const bool moved = (dx | dy) != 0;
  return moves_freely(cmd) ? beyond : moved;
}

}  // namespace detail

// The records of fit_moves(stitches, limit), one by one and without building them: calls
// `f(record, move)` for every record of the fitted list with its move from the record
// before; `record` is the input's own element for the input's records and a temporary
// for those fitting adds. A planned pattern needs no fitting, and a file read from
// another program usually only at a few long travels, so the encoders stream instead of
// copying. `on_fit(i)` hears of every input record `i` that needed fitting.
template <class F, class G>
void each_fitted(std::span<const pattern::Stitch> stitches, std::int32_t limit, F&& f, G&& on_fit) {
  using pattern::Stitch;
  const std::int64_t lim = std::max<std::int32_t>(limit, 1);
  const Stitch* at = stitches.data();
  const Stitch* const end = at + stitches.size();
  std::int64_t px = 0, py = 0;
  while (at != end) {
    // The records that fit as they are. No call leaves this loop, so the caller's state
    // in `f` stays in registers; the rare split happens outside it.
    for (; at != end; ++at) {
      const std::int64_t dx = at->x - px;
      const std::int64_t dy = at->y - py;
      if (detail::needs_fitting(dx, dy, at->cmd, lim)) [[unlikely]] break;
      f(*at, Delta{static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), at->cmd});
      px = at->x;
      py = at->y;
    }
    if (at == end) break;
    on_fit(static_cast<std::size_t>(at - stitches.data()));
    detail::split(px, py, *at, lim, f);
    px = at->x;
    py = at->y;
    ++at;
  }
}

template <class F>
void each_fitted(std::span<const pattern::Stitch> stitches, std::int32_t limit, F&& f) {
  each_fitted(stitches, limit, f, [](std::size_t) {});
}

// The same stitches with every move made fit `limit` on both axes: a longer Stitch or
// Jump becomes that many equal records of its own kind, and a Trim, Stop, ColorChange or
// End that moves (only a file reader makes those) is reached by Jumps first, so the
// command itself carries no move. Metas and pause notes follow their records. Returns
// none when the pattern already fits, so the common case copies nothing.
std::optional<Pattern> fit_moves(const Pattern& pattern, std::int32_t limit);

// What the headers need to know of a stitch list, gathered in one pass.
struct Summary {
  // The input records that need fitting, in order, while there are at most
  // `fit_list_size` of them, so that encoders fit just those without testing every move
  // again; `fit_listed` is false when there are more.
  static constexpr std::size_t fit_list_size = 64;
  std::vector<std::size_t> fit_at;
  bool fit_listed = true;
  std::size_t records = 0;                 // records, with those fitting adds
  std::array<std::size_t, 6> counts{};     // records of each command, by its value
  std::array<std::size_t, 6> before_end{};  // the same, up to the first End
  // Of every Stitch and Jump record, the moves from and back to the hoop centre among
  // them: the reach a header gives. Zero when none.
  pattern::Bounds bounds;
  std::optional<pattern::Stitch> last_not_end;  // the last record that is not End

  bool as_they_are() const { return fit_listed && fit_at.empty(); }  // no record needs fitting
  std::size_t count(Cmd cmd) const { return counts[static_cast<std::size_t>(cmd)]; }
  std::size_t count_before_end(Cmd cmd) const { return before_end[static_cast<std::size_t>(cmd)]; }
};

// The summary of the list as it stands, and of the list fit_moves(stitches, limit) gives.
Summary summarize(std::span<const pattern::Stitch> stitches);
Summary summarize_fitted(std::span<const pattern::Stitch> stitches, std::int32_t limit);

// What an encoder writes from: the records, one colour per colour block (an encoder
// takes a Stop exactly as a ColorChange), the summary of the records fit to the
// encoder's limit, and the pattern's thread of each block its colour changes open (a
// stop goes on with the thread before it). It borrows all of them.
struct Encoding {
  std::span<const pattern::Stitch> stitches;
  std::span<const pattern::Colour> colours;
  Summary fitted;
  std::span<const std::size_t> threads;
};

// The pattern as it stands, for an encoder whose records carry `limit`.
inline Encoding encoding_of(const Pattern& pattern, std::int32_t limit) {
  return {pattern.stitches, pattern.colours, summarize_fitted(pattern.stitches, limit), pattern.threads};
}

// Writes into bytes already sized to what is written. An encoder counts its file's size
// in the summary's pass and writes it in one more: the cursor is a plain pointer the
// compiler keeps in a register, so a record costs its stores and nothing else.
struct Cursor {
  std::uint8_t* at;

  void put(std::uint8_t a) { *at++ = a; }
  void put(std::uint8_t a, std::uint8_t b) {
    at[0] = a, at[1] = b;
    at += 2;
  }
  void put(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    at[0] = a, at[1] = b, at[2] = c;
    at += 3;
  }
  void put(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    at[0] = a, at[1] = b, at[2] = c, at[3] = d;
    at += 4;
  }
  void put16(std::uint32_t v) { put(static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8 & 0xFF)); }
  void put32(std::uint32_t v) {
    put(static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8 & 0xFF),
        static_cast<std::uint8_t>(v >> 16 & 0xFF), static_cast<std::uint8_t>(v >> 24 & 0xFF));
  }
};

// The records of an encoding one by one, as each_fitted gives them. When its summary
// shows that no record needs fitting, the records go by as they are, without the test
// on every move.
template <class F>
void each_record(const Encoding& e, std::int32_t limit, F&& f) {
  using pattern::Stitch;
  if (!e.fitted.fit_listed) {
    each_fitted(e.stitches, limit, f);
    return;
  }
  // Between the listed records every move fits `limit`, so the 32-bit differences are
  // exact; the listed ones are split as each_fitted splits them.
  const std::span<const Stitch> s = e.stitches;
  std::uint32_t px = 0, py = 0;
  // Inlined, with `f`, into the encoder's own function: its cursor stays in a register.
  auto as_they_are = [&] [[gnu::always_inline]] (std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const auto x = static_cast<std::uint32_t>(s[i].x), y = static_cast<std::uint32_t>(s[i].y);
      f(s[i], Delta{static_cast<std::int32_t>(x - px), static_cast<std::int32_t>(y - py), s[i].cmd});
      px = x;
      py = y;
    }
  };
  std::size_t next = 0;
  for (const std::size_t k : e.fitted.fit_at) {
    as_they_are(next, k);
    const std::int64_t qx = k > 0 ? s[k - 1].x : 0, qy = k > 0 ? s[k - 1].y : 0;
    detail::split(qx, qy, s[k], std::max<std::int32_t>(limit, 1), f);
    px = static_cast<std::uint32_t>(s[k].x);
    py = static_cast<std::uint32_t>(s[k].y);
    next = k + 1;
  }
  as_they_are(next, s.size());
}

// Grows `out` by `n` bytes and gives a cursor at the first of them.
inline Cursor extend(Bytes& out, std::size_t n) {
  const std::size_t at = out.size();
  out.resize(at + n);
  return {out.data() + at};
}

// A pattern as a decoder gives it, with the count of its ColorChange records, kept on
// the way so that completing the colour table needs no walk of the list.
struct Decoded {
  Pattern pattern;
  std::size_t changes = 0;
};

// Appends the records that `produce(put)` makes, calling put(x, y, cmd) for each, to a
// list reserved to hold them. They gather in a stack buffer and go over a chunk at a
// time: the list is written once (growing it by resize would zero it first), and the
// decoder's loop keeps its position and the buffer's fill in registers.
template <class Produce>
void append_records(std::vector<pattern::Stitch>& list, Produce&& produce) {
  std::array<pattern::Stitch, 512> chunk;
  std::size_t used = 0;
  auto put = [&](std::int32_t x, std::int32_t y, Cmd cmd) {
    chunk[used] = {x, y, cmd};
    if (++used == chunk.size()) [[unlikely]] {
      list.insert(list.end(), chunk.begin(), chunk.end());
      used = 0;
    }
  };
  produce(put);
  list.insert(list.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(used));
}

inline Result<Pattern> pattern_of(Result<Decoded> decoded) {
  if (!decoded) return std::unexpected(decoded.error());
  return std::move(decoded->pattern);
}

// The decoders' accumulator: the running needle position and the pattern so far. A
// decoder reserves the records its file can hold, so the list never grows past it.
struct Reader {
  Pattern pattern;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::size_t changes = 0;  // ColorChange records pushed

  // Adds the move (saturating at the 32-bit range) and appends a record there.
  void push(std::int32_t dx, std::int32_t dy, Cmd cmd) {
    x = saturate32(std::int64_t{x} + dx);
    y = saturate32(std::int64_t{y} + dy);
    changes += cmd == Cmd::ColorChange;
    pattern.stitches.push_back({x, y, cmd});
  }
  // Appends an End at the running position unless the last record is one.
  Pattern finish() &&;
  // The same, with the count of colour changes.
  Decoded decoded() && {
    const std::size_t n = changes;
    return {std::move(*this).finish(), n};
  }
};

// ---- little-endian numbers and signed bytes ----

inline void put16(Bytes& out, std::uint32_t v) {
  const std::uint8_t b[] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8 & 0xFF)};
  out.insert(out.end(), b, b + 2);
}
inline void put32(Bytes& out, std::uint32_t v) {
  const std::uint8_t b[] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8 & 0xFF),
                            static_cast<std::uint8_t>(v >> 16 & 0xFF), static_cast<std::uint8_t>(v >> 24 & 0xFF)};
  out.insert(out.end(), b, b + 4);
}
// Overwrites two bytes at `at`, which must lie inside `out`.
inline void set16(Bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
}
// Four bytes at `at`, which the caller has checked lie inside `b`.
inline std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
inline std::int32_t get_i32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(get_u32(b, at));
}

// A move as one signed byte (EXP and JEF records) and back.
inline std::uint8_t byte_of(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); }
inline std::int32_t signed_of(std::uint8_t b) { return static_cast<std::int8_t>(b); }

}  // namespace tavelo::formats
