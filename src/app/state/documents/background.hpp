// What the window's thread and the workers that open and plan designs share. A worker
// gets copies (a design, a path) and hands back a whole result under a lock the window
// only ever tries, so a frame never waits for one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "diagnostics/diagnostics.hpp"
#include "history/history.hpp"
#include "lettering/lettering.hpp"
#include "pattern/pattern.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::stitch::plan {
class Assembly;
}

namespace tavelo::app {

struct Doc;

// The font caches the workers lay lettering out with. A cache fills as it is used and
// is not safe to share between threads at once, so each worker takes one of its own out
// of the pool and puts it back when done: the next worker finds the fonts read already.
// The window's own cache stays on the window's thread.
class FontPool {
 public:
  std::unique_ptr<lettering::FontCache> take();
  void give(std::unique_ptr<lettering::FontCache> fonts);

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<lettering::FontCache>> free_;
};

// What the last plan of a large design leaves for the next one: the design as planned
// and the assembly that sewed it, which sews again only from the first object an edit
// changed. Only one worker at a time holds it: the document hands it to the worker that
// plans next and gets it back with that plan.
struct PlanMemory {
  PlanMemory();
  PlanMemory(const PlanMemory&) = delete;
  PlanMemory& operator=(const PlanMemory&) = delete;
  ~PlanMemory();
  design::Design design;  // read by `assembly`, so kept at this address
  std::unique_ptr<stitch::plan::Assembly> assembly;
  diagnostics::CheckMemory checks;  // each object's findings, judged again only when it changed
};

// What a plan's records add up to, as the timeline and its player show them: the counts,
// where its blocks break, the stitches' extent and whether its Stitch records fit `hoop`
// with the design's box centre on the hoop's middle. A plan made on a worker comes with
// its tally, so the frame it lands in need not walk its records again.
struct PlanTally {
  std::size_t stitches = 0;          // Stitch records
  std::size_t trims = 0;             // Trim records
  std::vector<std::size_t> breaks;   // every Stop and ColorChange record, in order
  std::vector<std::size_t> pauses;   // the plan's pauses
  std::size_t colours = 0;           // colour blocks
  double width = 0.0;        // mm, the plan's box (`Pattern::bounds`)
  double height = 0.0;       // mm
  bool larger_than_hoop = false;
  design::Hoop hoop;  // the hoop it was judged against
  friend bool operator==(const PlanTally&, const PlanTally&) = default;
};
// A centre that is not a number (a design with no outline) takes the plan's own box centre.
PlanTally tally(const pattern::Pattern& plan, const design::Hoop& hoop, geom::Pt centre);

// The tally of a document's plan of generation `generation`, kept in its slots by the
// frame that took the plan; a plan made on the window's thread leaves none.
struct LandedTally {
  std::uint64_t generation = 0;
  std::optional<PlanTally> tally;
};
// The tally of the document's current plan when its plan came with one for its hoop.
const PlanTally* landed_tally(const Doc& doc);

// Each object's stitch box by object id, for the objects that have stitches.
std::map<std::uint64_t, SettledBox> stitch_boxes(const design::Design& design);

// The design an edit hands to the worker that plans it: the design as it is, except that
// each object the kept plan memory already holds (equal in every field, its caches the
// same lists) is left empty and named by its place in the memory's design. The worker,
// which then holds the memory, copies those itself, so the window's thread copies only
// the objects that changed since the last plan.
struct Handover {
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  design::Design design;
  std::vector<std::size_t> kept_at;  // per object, or `none`; empty when all are in `design`

  // The whole design, equal to the one handed over; `memory` is the one it was made against.
  design::Design whole(const PlanMemory* memory) &&;
};
// Against `memory` (null: a plain copy). `live` is lent its objects back before it returns.
Handover hand_over(design::Design& live, const PlanMemory* memory);

// A plan made on a worker: the stitches with their checks and arrivals, the design it
// planned with its caches filled by the planning, and what the next plan can reuse;
// with the plan's tally and the objects' stitch boxes, so the window only moves them in.
struct MadePlan {
  design::Design design;
  pattern::Pattern plan;
  std::vector<diagnostics::Warning> warnings;
  std::vector<std::optional<stitch::plan::Arrival>> arrivals;
  std::shared_ptr<PlanMemory> memory;
  PlanTally tally;
  std::map<std::uint64_t, SettledBox> boxes;
};

// Assembles `design` (its caches filled) with what `memory` kept of the last plan where
// that still holds, and leaves this plan in it; a fresh memory without one. The stitches
// are those `stitch::plan::assemble` gives.
pattern::Pattern assemble_again(const design::Design& design, std::shared_ptr<PlanMemory>& memory);
// The same, telling `progress` how far the assembly has come; none when it answers false,
// with `memory` left whole for the next plan to sew on from where this one stopped.
std::optional<pattern::Pattern> assemble_again(const design::Design& design, std::shared_ptr<PlanMemory>& memory,
                                               const std::function<bool(float)>& progress);

// Fills the caches of `design` (over `threads` threads) and plans it with `fonts`,
// reusing `memory` (may be null). `progress`, in thousandths, rises from `from` to 1000
// as each object is made and each is sewn. Once `cancel` is set the work stops within an
// object a thread and gives none; `memory` then holds what the next plan can still use
// (a plan made takes it along instead).
std::optional<MadePlan> make_plan(design::Design design, lettering::FontCache& fonts, unsigned threads,
                                  const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& progress,
                                  std::uint32_t from, std::shared_ptr<PlanMemory>& memory);

// The plan of an edited large design being made on a worker while the window shows the
// stitches it had.
struct BackgroundPlan {
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::atomic<std::uint32_t> progress{0};
  std::mutex lock;
  std::condition_variable ended;  // told when `done` is set, for the plan that follows
  std::optional<MadePlan> made;  // set once, when the worker is done
  // A plan cancelled part way leaves here what the next one can use.
  std::shared_ptr<PlanMemory> left;
  bool done = false;
};

// A design file being read and planned on a worker for a tab that shows its progress
// until the design, its stitches and its plan are in.
struct OpenRun {
  std::filesystem::path path;
  // Reopened from the last session rather than opened by the person: its messages say
  // so, and the recent-files list is left as it is.
  bool reopen = false;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::atomic<std::uint32_t> progress{0};
  struct Opened {
    MadePlan made;
    std::uint32_t format = 0;
    bool upgraded = false;
    // The opened design's undo history, made on the worker too: it copies every object.
    std::optional<history::History> history;
  };
  std::mutex lock;
  bool done = false;
  std::optional<Opened> opened;  // none when done: the file could not be opened
  std::string error;             // why not, one sentence fragment
};

// Takes a plan into the document: stitches, checks, arrivals, the settled boxes of its
// objects, a fresh density map and the player's position.
void take_plan(Doc& doc, pattern::Pattern plan, std::vector<diagnostics::Warning> warnings,
               std::vector<std::optional<stitch::plan::Arrival>> arrivals);
// The same for a plan made on a worker, its tally and boxes taken as they came.
void take_plan(Doc& doc, MadePlan& made);

// The threads a worker fills caches over: the window's thread and one more are left free.
unsigned worker_threads();

}  // namespace tavelo::app
