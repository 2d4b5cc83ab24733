// Click-to-stitch's per-document state: which artwork and placement its map was made for,
// the job that makes the map, the clicks waiting to be made into objects, and what a click
// would stitch under the pointer. The map itself, with its queries, is in art_map.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/auto/auto_jobs.hpp"
#include "app/state/auto/auto_state.hpp"
#include "design/design.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {

enum class Tool : std::uint8_t;

namespace clickstitch {

// One straight piece of a region's outline, mm.
using Segment = std::pair<geom::Pt, geom::Pt>;

// A region's extent (mm) and how many holes it has.
struct RegionSize {
  double width = 0.0;
  double height = 0.0;
  std::size_t holes = 0;
  friend bool operator==(const RegionSize&, const RegionSize&) = default;
};

// The region a click would stitch: its outline, the words the options bar shows, and
// which region it is, so a pointer moving inside it does not rebuild it.
struct Hovered {
  std::vector<Segment> segments;
  std::string label;
  std::size_t region = 0;
  friend bool operator==(const Hovered&, const Hovered&) = default;
};

// The artwork and where it lies: its pixels' key and its placement in whole micrometres,
// so a placement that moves by less than one keeps its map.
struct ArtKey {
  auto_::ArtKey art;
  std::int64_t centre_x = 0;
  std::int64_t centre_y = 0;
  std::int64_t width = 0;
  friend bool operator==(const ArtKey&, const ArtKey&) = default;
};

// `mm` × 1000 to the nearest whole number, halves away from zero; beyond the range of
// the result it saturates, and not-a-number gives 0.
std::int64_t micrometres(double mm);

ArtKey art_key(const Artwork& artwork, const design::Backdrop& backdrop);

class ArtMap;
using SharedMap = std::shared_ptr<const ArtMap>;

// A click on a part of the artwork, as the canvas took it.
struct Click {
  geom::Pt at;
  Tool tool{};
  bool shift = false;
  bool alt = false;
  friend bool operator==(const Click&, const Click&) = default;
};

// A click's objects, made on a worker from copies of what they need: the new objects,
// and the threads and id counter of the design they were made against.
struct Made {
  std::vector<design::EmbObject> objects;
  std::vector<design::Thread> threads;
  ObjectId next_id{};
};

// A click being made: the click, and the threads and id counter of the document when it
// started, so an answer made against a design changed since is made again instead of
// undoing the change.
struct Making {
  Click click;
  std::vector<design::Thread> threads;
  ObjectId next_id{};
  auto_::Pending<Made> job;
};

// Per document: the map of its artwork, the job that makes it, and the clicks.
struct ArtCache {
  std::optional<ArtKey> key;  // none without usable artwork
  auto_::Pending<SharedMap> job;
  SharedMap current;
  std::optional<Making> making;
  std::deque<Click> waiting;  // clicks that came while one was being made, in order
};

}  // namespace clickstitch

class App;

// A click on the artwork would stitch a part: "Click to stitch" on, a tool that makes
// parts (a satin only by its centre line), nothing being drawn and a current art map.
bool click_stitch_live(const App& app);
// Click-to-stitch: objects of the tool's kind from the artwork's part at the point, in
// a thread matching it; `add_to_last` (Shift) joins them to the last ones made, `alt`
// sews them in their thread. A click while another is being made waits its turn.
void stitch_region_at(App& app, geom::Pt at, Tool tool, bool add_to_last, bool alt);
// Drawing a satin by its two edges over artwork: the matching point on the far edge of
// the colour band, after a point placed on one of its edges.
void add_other_edge(App& app, geom::Pt at, bool curve);
// Once a frame: keeps the front document's art map in step with its artwork, starting
// the job that makes it, and lands the click-to-stitch job that has finished.
void art_tick(App& app);

}  // namespace tavelo::app
