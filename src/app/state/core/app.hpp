// The whole state of one window: the open documents, the library with the stored
// preferences, the key map, the tool and the settings for new objects, the open sheet and
// what was typed into sheets, the toasts, and the outside services. Everything here runs
// on the window's thread and meets the toolkit only through the `Host` port, so the
// steps that do not draw are tested without a window.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/core/host.hpp"
#include "app/state/core/job.hpp"
#include "app/state/core/optimize_model.hpp"
#include "app/state/core/prefs.hpp"
#include "app/state/core/slots.hpp"
#include "app/state/core/sheets.hpp"
#include "autodigitize/options/options.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/params/params.hpp"
#include "design/paths/parametric.hpp"
#include "geom/geom.hpp"
#include "history/history.hpp"
#include "pattern/pattern.hpp"
#include "production/library.hpp"
#include "stitch/plan/survey/survey.hpp"
#include "zorl/canvas/camera.hpp"
#include "app/state/core/canvas_view.hpp"
#include "zorl/canvas/navigation.hpp"
#include "zorl/commands/keymap.hpp"
#include "zorl/core/json.hpp"
#include "zorl/workflow/flags.hpp"

namespace zorl::product {
struct Product;
}
namespace zorl::commands::menu {
struct MenuBar;
}
namespace zorl::commands::registry {
template <class App>
class Registry;
struct Call;
class Json;
}
namespace zorl::control_bridge {
class Port;
struct Facts;
}
namespace zorl::update::updater {
class Updater;
}
namespace zorl::control::protocol {
struct View;
struct Job;
}

namespace tavelo::diagnostics {
struct Warning;
}
namespace tavelo::lettering {
class FontCache;
}
namespace tavelo::formats {
enum class Format : std::uint8_t;
struct WriteOptions;
}  // namespace tavelo::formats
namespace tavelo::production {
struct Machine;
struct NeedleStop;
}  // namespace tavelo::production
namespace tavelo::ops {
struct Unit;
enum class AlignTarget : std::uint8_t;
enum class AlignTo : std::uint8_t;
enum class Spacing : std::uint8_t;
}  // namespace tavelo::ops
namespace tavelo::ops::arrange {
struct Line;
struct Snapped;
struct Gap;
}  // namespace tavelo::ops::arrange

namespace tavelo::app {
// Where the bridge's port and facts come from.
namespace bridge_api = zorl::control_bridge;

class App;
struct BackgroundPlan;
struct OpenRun;
struct ArtworkRun;
struct PlanMemory;
class FontPool;
// The areas' records the core names only ahead: their accessors and the steps that take
// or give them are defined in the areas.
namespace canvas {
class StitchDisplay;
struct GhostCache;
class CombCache;  // the curvature comb's kept reports
struct CanvasInput;
enum class Cursor : std::uint8_t;
struct GlyphBox;
class GlyphBoxCache;
struct BaselineHandles;
class BoxCache;
struct MarkerHit;
class CurveCache;
// Seconds a toast lives: 9 with an action, else 6 for an error, else 3.6.
double toast_life(bool has_action, bool error);
}  // namespace canvas
namespace properties {
enum class PanelTab : std::uint8_t;
}  // namespace properties
namespace staging {
struct DialogValue;
using Env = std::function<std::optional<std::string>(std::string_view name)>;
}  // namespace staging
namespace timeline {
struct Cache;
}
namespace workflow {
class Slot;
// The running script's verdict at the window's exit (`Slot::on_exit`), for the exit
// steps, which come before the script's area.
void on_exit(App& app);
}  // namespace workflow
namespace auto_ {
struct AutoState;
using LogLine = std::function<void(std::string_view)>;
}  // namespace auto_
namespace clickstitch {
struct ArtCache;
struct Hovered;
class ArtMap;
using SharedMap = std::shared_ptr<const ArtMap>;
}  // namespace clickstitch

using design::Design;
using design::params::Params;
using design::params::Style;

// ---- small shared records ----


// The active canvas tool; the byte values are stored by scripts and agents.
enum class Tool : std::uint8_t {
  Select = 0, Points = 1, Stitches = 2, Run = 3, Satin = 4, Width = 5, Fill = 6, Shape = 7, Text = 8,
  Angle = 9, Measure = 10, Pan = 11,
};
// The tool's name exactly as written ("Select", "Points" ...); workflows and agents read it.
std::string_view tool_name(Tool tool);
std::optional<Tool> tool_from_name(std::string_view name);

enum class LeftTab : std::uint8_t { Sequence, Checks };

// A close in progress that waits for the person's answer about unsaved changes.
struct Closing {
  struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
  };
  struct CloseTab {
    std::uint64_t doc = 0;
    friend bool operator==(const CloseTab&, const CloseTab&) = default;
  };
  std::variant<Quit, CloseTab> what;
  friend bool operator==(const Closing&, const Closing&) = default;
};

// The answers of the unsaved-changes question.
enum class DiscardAnswer : std::uint8_t { Save, DontSave, Cancel };

// The one button a toast may carry.
struct ToastAction {
  struct CentreObjects {
    std::vector<ObjectId> ids;
    friend bool operator==(const CentreObjects&, const CentreObjects&) = default;
  };
  // Stitch the artwork region at a point again, with another tool.
  struct StitchRegion {
    Tool tool = Tool::Select;
    geom::Pt at;  // mm
    friend bool operator==(const StitchRegion&, const StitchRegion&) = default;
  };
  using What = std::variant<CentreObjects, StitchRegion>;
  What what;

  template <class Kind>
    requires std::is_constructible_v<What, Kind&&>
  explicit ToastAction(Kind&& kind) : what(std::forward<Kind>(kind)) {}
  // Made once, in app.cpp, as the drag's below: every unit that holds the state's toasts
  // would otherwise make the variant's copies, moves and comparison again.
  ToastAction();
  ToastAction(const ToastAction&);
  ToastAction(ToastAction&&) noexcept;
  ToastAction& operator=(const ToastAction&);
  ToastAction& operator=(ToastAction&&) noexcept;
  ~ToastAction();
  friend bool operator==(const ToastAction&, const ToastAction&);
};

struct Toast {
  std::string text;
  std::optional<std::pair<std::string, ToastAction>> action;  // the button's label and what it does
  double shown = -1.0;  // the clock when first painted; -1 until then
  bool error = false;

  // 9 s with an action, else 6 s for an error, else 3.6 s.
  double duration() const;
  // 1 − (now − shown) / duration, clamped to 0..1; not a finite number counts as 1.
  double fraction_left(double now) const;
  friend bool operator==(const Toast&, const Toast&) = default;
};

// The pointer drag in progress on the canvas. The kinds come with the tools that start
// them; while any drag runs no history snapshot is committed.
struct Drag {
  // The drags that change objects keep copies of them as they were at the press
  // (`saved_objects`) and the history's dirty flag then (`was_dirty`): Escape puts both
  // back, whatever the kind.

  // The Shape tool's box being dragged out, mm.
  struct Shape {
    geom::Pt start;
    geom::Pt end;
  };
  // A draft point's handle pulled out as it is placed: the press, the point it belongs
  // to and where the pointer is now, mm.
  struct DraftHandle {
    geom::Pt press;
    geom::Pt anchor;
    geom::Pt current;
  };
  // A linked offset's knob: every object as it was, and whether the document had changed.
  struct OffsetKnob {
    std::vector<design::EmbObject> saved_objects;
    bool was_dirty = false;
  };
  // Moving the selection: the moved objects as they were, where the drag began, the
  // offset applied so far and the box that moves (mm).
  struct Move {
    std::vector<design::EmbObject> saved_objects;
    geom::Pt start;
    geom::Pt applied;
    geom::BBox moving_box;
    bool was_dirty = false;
  };
  // Scaling the selection by a handle: `side_x` and `side_y` are −1, 0 or +1.
  struct Scale {
    std::vector<design::EmbObject> saved_objects;
    geom::Pt anchor;
    geom::BBox box;
    int side_x = 0;
    int side_y = 0;
    bool was_dirty = false;
  };
  // Rotating the selection about its centre; the start angle in radians.
  struct Rotate {
    std::vector<design::EmbObject> saved_objects;
    geom::Pt centre;
    double start_angle = 0.0;
    bool was_dirty = false;
  };
  // An entry or exit pin dragged along its object.
  struct Marker {
    ObjectId id;
    bool exit = false;
  };
  // A rubber band selecting what it encloses; `add` keeps what was selected.
  struct Marquee {
    geom::Pt start;
    geom::Pt now;
    bool add = false;
  };
  // One node (flat index over the object's node lists) dragged.
  struct Point {
    std::vector<design::EmbObject> saved_objects;
    ObjectId id;
    std::size_t index = 0;
    geom::Pt start;
    bool was_dirty = false;
  };
  // One handle of a node dragged; `out` is the outgoing side.
  struct Handle {
    std::vector<design::EmbObject> saved_objects;
    ObjectId id;
    std::size_t node = 0;
    bool out = false;
    bool was_dirty = false;
  };
  // A segment bent by its middle: the node list kept at the press, the segment and the
  // parameter grabbed.
  struct Bend {
    std::vector<design::Node> kept;
    std::vector<design::EmbObject> saved_objects;
    ObjectId id;
    std::size_t list = 0;
    std::size_t segment = 0;
    double t = 0.0;
    geom::Pt grab;
    bool closed = false;
    bool was_dirty = false;
  };
  // One end of a satin rung slid along its rail.
  struct RungEnd {
    std::vector<design::EmbObject> saved_objects;
    ObjectId id;
    std::size_t rung = 0;
    bool second = false;
    bool was_dirty = false;
  };
  // Hand-placed stitches moved: the pointer's last place, mm.
  struct Stitches {
    geom::Pt last;
    ObjectId id;
  };
  struct StitchMarquee {
    geom::Pt start;
    geom::Pt now;
  };
  // One letter of a lettering dragged (kerning).
  struct Letter {
    geom::Pt last;
    ObjectId id;
    std::size_t letter = 0;
  };
  // The lettering's baseline handle: its line's middle and unit normal, the pointer's
  // last place, and whether it is the tilt handle (else the curve handle).
  struct Baseline {
    std::vector<design::EmbObject> saved_objects;
    ObjectId id;
    geom::Pt middle;
    geom::Pt normal;
    geom::Pt last;
    bool tilt = false;
    bool was_dirty = false;
  };
  // Turning the stitch direction by the handle: the targets, their angles at the press,
  // the handle's centre, the frame clock of the last full regeneration and the grip (±1).
  struct Direction {
    std::vector<ObjectId> ids;
    std::vector<std::pair<ObjectId, double>> kept;
    geom::Pt centre;
    double last_update = 0.0;
    int grip = 1;
    bool was_dirty = false;
  };
  // The Angle tool's line, mm.
  struct DirectionLine {
    std::vector<ObjectId> targets;
    geom::Pt start;
    geom::Pt end;
  };
  // The Measure tool's line from its start, mm.
  struct Measure {
    geom::Pt start;
  };
  // Moving a guide line (`index` into the design's guides) or placing a new one.
  struct MoveGuide {
    std::size_t index = 0;
    std::optional<design::Guide> before;  // none: the drag is creating the guide
  };
  // The width tool: one stop of a satin's width profile dragged along the centre line
  // (`across` false) or by an edge knob; the satin as it was when the drag began.
  struct WidthStop {
    ObjectId id;
    std::size_t index = 0;
    bool across = false;
    std::vector<design::EmbObject> before;
  };
  // The width brush over one satin; `last` is the pointer's previous place, mm.
  struct WidthBrush {
    ObjectId id;
    geom::Pt last;
    std::vector<design::EmbObject> before;
  };
  // A straight cross line drawn over an outline satin, mm.
  struct CrossLine {
    geom::Pt start;
    geom::Pt end;
  };
  // Navigation panning the view: nothing to put back, but no snapshot while it runs.
  struct Pan {};
  using What = std::variant<Shape, DraftHandle, OffsetKnob, Move, Scale, Rotate, Marker, Marquee, Point, Handle,
                            Bend, RungEnd, Stitches, StitchMarquee, Letter, Baseline, Direction, DirectionLine,
                            Measure, MoveGuide, WidthStop, WidthBrush, CrossLine, Pan>;
  What what;

  Drag() = default;
  template <class Kind>
    requires std::is_constructible_v<What, Kind&&>
  explicit Drag(Kind&& kind) : what(std::forward<Kind>(kind)) {}
  // Made once, in app.cpp: copying, moving and destroying a variant of this many kinds
  // is costly to compile, and every unit that holds a document would make them again.
  Drag(const Drag&);
  Drag(Drag&&) noexcept;
  Drag& operator=(const Drag&);
  Drag& operator=(Drag&&) noexcept;
  ~Drag();

  // The object copies Escape puts back, for the kinds that keep them; else none.
  const std::vector<design::EmbObject>* saved() const;
  template <class Kind>
  Kind* as() { return std::get_if<Kind>(&what); }
  template <class Kind>
  const Kind* as() const { return std::get_if<Kind>(&what); }

  // What Escape puts back, whatever the kind. A drag that makes objects (a copying move)
  // keeps the selection and the design's id counter from before it: every object whose
  // id is at or past that counter is the drag's own.
  struct Made {
    std::vector<ObjectId> selection;
    ObjectId next_id;
  };
  std::optional<Made> made;
  bool pending_at_start = false;  // the history's pending flag when the drag began
};

// The sew-out player of one document.
struct Sewout {
  std::size_t position = 0;  // stitches shown
  float speed = 600.0f;      // stitches per second
  float carry = 0.0f;
  bool playing = false;
  bool held = false;  // the sew-out view is on and the position is the person's
};

// ---- the outside services, as far as this window has them ----

// The agent-control bridge as the frame drives it: the window's own wraps the control
// library's bridge (app/state/agents_bridge.hpp); tests give a recording one. A
// windowless run has none.
class AgentBridge {
 public:
  virtual ~AgentBridge() = default;
  virtual void set_enabled(bool on) = 0;
  virtual void wait_because(std::optional<std::string_view> reason) = 0;
  // Serves the agents' queued requests with the state, through the window's port.
  virtual void frame(bridge_api::Port& port, App& app) = 0;
  // Between frames: answers the requests that only read, keeps the others for the next
  // frame; true when a frame must follow.
  virtual bool errands(bridge_api::Port& /*port*/, App& /*app*/) { return true; }
  virtual void stop(std::string_view why) = 0;
  virtual bridge_api::Facts facts() const = 0;
};

// What a script answers in place of a file panel, asked before every panel opens; and the
// mark that a script (or screen staging) drives this run, so the window paints while hidden.
using zorl::workflow::a_script_drives;
using zorl::workflow::a_script_drives_this_run;
using zorl::workflow::dialog_answer;
using zorl::workflow::DialogAnswer;

// The update service, owned by the state and used on the window's thread. The state
// starts with the offline one; the window's start makes the online one, unless the run is
// a test, a headless one or screen staging.
using Updater = zorl::update::updater::Updater;

// Marks this run as one whose updater may go online: the program's window entry does, so
// Apps built anywhere else (tests, headless runs, tools) keep the offline updater.
void updates_go_online_this_run(bool on = true);
bool updates_go_online();

// ---- one open document ----

// An object's stitch box with the stitch list it was measured from. Whatever changes an
// object's stitches gives it a new list, so the box is the object's own for as long as
// the object holds that very list; the weak handle keeps the list's identity from being
// taken by a later one without keeping its stitches.
struct SettledBox {
  geom::BBox box;
  std::weak_ptr<const std::vector<Block>> of;

  SettledBox() = default;
  explicit SettledBox(const design::BlockCache& blocks);
  // Whether `o`'s stitches are still those the box was measured from.
  bool measures(const design::EmbObject& o) const;
};

struct Doc {
  // The moves and the destructor are defined in tabs.cpp, compiled once for every unit
  // that moves or drops a document.
  Doc();
  Doc(Doc&&);
  Doc& operator=(Doc&&) noexcept;
  ~Doc();

  // The areas' records of this document, reached through the accessors below.
  Slots slots;

  std::uint64_t id = 0;
  Design design;
  history::History history{design};
  std::optional<std::filesystem::path> path;
  bool edited = false;
  // The history's revision of the state the file holds (opened, saved, or the blank
  // design a tab was made with); none when no state of the history is that (restored
  // work, a save made while an edit was pending). Undo or redo back to it leaves the
  // document unedited.
  std::optional<std::uint64_t> saved_revision = history.revision();
  // Not edited, at the state the history holds now.
  void mark_saved();
  // Edited whatever undo does: no state of the history is saved.
  void mark_unsaved();
  // Whether the design is the state it was saved in: nothing pending and at its revision.
  bool at_saved_state() const;
  bool replan = true;
  bool fit_view = true;
  double recovery_written = 0.0;  // clock of the last recovery copy
  // The design the last periodic copy holds, while the document stays changed: a copy
  // falls due again only when the design differs from it.
  std::optional<Design> recovery_design;

  pattern::Pattern plan;
  std::vector<diagnostics::Warning> warnings;
  std::vector<std::optional<stitch::plan::Arrival>> arrivals;
  std::uint64_t plan_generation = 0;
  // Each object's stitch box as the last plan made it, by object id: what agents read
  // while an edited object's stitches are being made again.
  std::map<std::uint64_t, SettledBox> settled_boxes;
  // The plan of a large design being made off the window's thread, the stitches above
  // kept until it is ready (`App::rebuild_in_frame`).
  std::shared_ptr<BackgroundPlan> background_plan;
  // The file this tab is being opened from on a worker: the tab shows its progress and
  // holds an empty design until the design and its plan are in (`App::poll_openings`).
  std::shared_ptr<OpenRun> opening;
  // A picture the person chose being decoded on a worker; it becomes this tab's artwork,
  // as `open_artwork` makes it, in the frame it is ready (`App::poll_openings`).
  std::shared_ptr<ArtworkRun> artwork_opening;
  // What the last plan made on a worker keeps for the next (none while a worker has it).
  std::shared_ptr<PlanMemory> plan_memory;
  // Its progress, 0 to 1, while the file is opened or the first plan of a design that
  // came in whole (restored, handed over) is made on a worker; none otherwise.
  std::optional<float> opening_progress() const;
  std::optional<stitch::plan::DensityMap> density;
  Sewout sewout;

  std::vector<ObjectId> selection;
  std::vector<ObjectId> previous_selection;
  bool reveal_selection = false;
  bool selection_from_list = false;
  std::optional<ObjectId> key_object;
  std::optional<std::pair<std::vector<ObjectId>, geom::Pt>> last_duplicate;
  // Arranging: the snaps the last snapped move applied (true for a vertical line), the
  // equal-gap markers shown until `gaps_until` on the clock, and the other units that a
  // move drag snaps against, prepared when it begins.
  std::vector<std::pair<bool, ops::arrange::Snapped>> snaps;
  std::vector<ops::arrange::Gap> gaps;
  double gaps_until = 0.0;
  std::vector<ops::Unit> snap_units;
  std::vector<std::size_t> picked_points;
  std::vector<std::size_t> picked_stitches;
  ThreadIndex new_color{0};
  zorl::canvas::Camera2d camera = canvas::new_camera();
  std::optional<Drag> drag;
  struct Draft {
    std::vector<geom::Pt> points;
    std::vector<bool> curves;
    std::vector<std::optional<geom::Pt>> handles;  // the handle pulled out, as an offset from the point
    bool empty() const { return points.empty(); }
    void clear() {
      points.clear();
      curves.clear();
      handles.clear();
    }
  } draft;
  std::optional<TextureId> artwork_texture;
  std::optional<Job> job;
  // The drawing and editing tools' pending marks, cleared whenever the document leaves
  // the front.
  std::optional<std::size_t> primary_point;
  // ---- drawing and point editing ----
  std::optional<ObjectId> guide_for;                     // the draft becomes this object's guide path
  std::optional<std::vector<design::Node>> satin_outline;  // an outline satin waiting for its cross lines
  std::vector<std::pair<geom::Pt, geom::Pt>> outline_lines;  // the cross lines drawn over it
  std::optional<std::pair<std::size_t, std::size_t>> picked_segment;  // (node list, segment in it)
  std::optional<std::size_t> picked_rung;

  // ---- picks and drawing state the key handlers read ----
  std::optional<std::uint32_t> picked_stop;    // the Width tool's width-profile stop
  std::optional<std::size_t> picked_letter;    // a lettering object's letter, Points tool
  std::optional<std::pair<ObjectId, std::size_t>> picked_copy;  // (array id, copy index)
  // The next canvas click sets this object's entry point (false) or exit point (true).
  std::optional<std::pair<ObjectId, bool>> point_pick;
  std::optional<std::pair<geom::Pt, geom::Pt>> measure;  // the Measure tool's line, mm
  // Arrow-key moves not reported yet: their totals in mm and the clock of the last one.
  struct Nudge {
    double dx = 0.0;
    double dy = 0.0;
    double at = 0.0;
    friend bool operator==(const Nudge&, const Nudge&) = default;
  };
  std::optional<Nudge> nudge;

  // ---- the options bar's, point fields' and geometry fields' per-document state ----
  // (the options bar)
  // (the point fields)
  // (the geometry fields)
  // The note under a linked offset's distance, kept for the object and the link key it
  // was worked out for: finding it offsets the source, too slow for every frame.
  struct OffsetNote {
    ObjectId id;
    std::optional<std::uint64_t> key;
    std::optional<std::string> text;
    friend bool operator==(const OffsetNote&, const OffsetNote&) = default;
  };
  std::optional<OffsetNote> offset_note;
  // (the stitch and width sections)
  // (the auto-digitize sheet)
  auto_::AutoState& auto_state();
  const auto_::AutoState& auto_state() const;
  // (the art map and click-to-stitch)
  clickstitch::ArtCache& art();
  const clickstitch::ArtCache& art() const;
  // What a click would stitch under the pointer.
  std::optional<clickstitch::Hovered>& hovered();
  const std::optional<clickstitch::Hovered>& hovered() const;
  // ---- (end) ----

  // ---- artwork and the digitizing job ----

  // The artwork's decoded pixels, every one of them, whatever size the texture shows it
  // at; the digitizing job and the auto-digitize sheet read it.
  std::optional<Artwork> artwork;

  // Takes a finished digitizing result into this document: one undo step when no drag
  // runs, the threads mapped or replaced, matched to `chart` when there is one. Answers
  // the toast's text.
  std::string take_job_result(JobResult result, bool replace, const production::Palette* chart);

  // ---- export ----

  // A blank document: the design, a history based on a copy of it, no path, not edited,
  // a re-plan and a fitted view asked for.
  static Doc blank(Design design, std::uint64_t id);

  // The last component of `path` as text (invalid UTF-8 replaced); "{name}.tavel" when
  // the document has no path.
  std::string file_name() const;
  // `file_name` without an exact, lower-case ".tavel" ending.
  std::string tab_name() const;
  // "{session}-{id:04}": the name of this document's recovery copy.
  std::string recovery_tag(std::string_view session_id) const;
};

// A file panel in flight and what runs when it is answered: the chosen paths, or none
// for a cancel or a panel that could not be shown.
struct PendingPanel {
  panel::Ticket ticket = 0;
  panel::Request request;
  std::function<void(class App&, Host&, std::optional<std::vector<std::filesystem::path>>)> then;
};

// ---- the window's state ----

class App {
 public:
  // Builds the state from a loaded library without touching the session, the control
  // bridge or the updater.
  static App with_library(Host& host, production::Library library);
  // The window's creation callback: loads the library, builds the state, connects the
  // services that exist, opens the queued files and chooses the greeting sheet.
  static App create(Host& host);

  // Defined in app.cpp, so that moving or dropping a state compiles its members' moves
  // and destructors once rather than in every unit that does it.
  App(App&&);
  App& operator=(App&&) noexcept;
  ~App();

  // The areas' records of the window, reached through the accessors below.
  Slots slots;

  // ---- documents ----
  Doc front;
  std::vector<Doc> others;
  std::size_t front_index = 0;
  std::uint64_t next_doc_id = 2;
  // The plans of closed documents still on their workers: what they hold goes back to
  // the system once they end (`closed_work_ended`).
  std::vector<std::shared_ptr<BackgroundPlan>> closed_plans;
  std::vector<std::filesystem::path> dropped_files;
  std::optional<Closing> pending_close;
  std::vector<std::uint64_t> quit_ids;
  bool quit_confirmed = false;
  bool headless = false;

  // ---- library, preferences and look ----
  production::Library library;
  const zorl::product::Product* product = nullptr;  // the running product; names the data folder
  std::optional<std::filesystem::path> data_dir;
  zorl::canvas::nav::Navigation navigation;
  std::uint8_t window_frame = 1;  // 1 own title bar, 2 the system's
  Host* host = nullptr;           // the window this state belongs to
  zorl::commands::keymap::Keymap keymap;
  std::vector<std::string> menu_picks;  // command ids picked from menus last frame
  bool command_search_open = false;

  // ---- tools and new objects ----
  Tool tool = Tool::Select;
  Style line_style = Style::Run;
  Style fill_style = Style::Tatami;
  design::paths::ShapeSpec new_spec;
  bool shape_outline = false;
  bool satin_two_edges = false;
  bool satin_outline = false;
  std::optional<ObjectId> continuing;
  Params new_params = Params::for_style(Style::Run);
  Style new_params_style = Style::Run;
  std::map<Style, Params> params_by_style;
  autodigitize::AutoOpts auto_settings;
  bool replace_design = true;
  std::optional<Params> copied_params;
  bool taking_settings = false;
  bool click_stitch = true;
  std::uint8_t align_to = 0;  // the arrange card's "Align to": 0 automatic, 1 each other, 2 key object, 3 hoop
  // ---- the properties panel ----
  // Set by the sequence list too, which lies below the panel's area.
  bool rename_request = false;  // focus "Object name" on the next frame
  // ---- the thread card ----
  // The front document's needle plan as the current machine and the needle thread names
  // give it, kept until a new plan (its document and plan generation), another needle
  // count or other needle names: the card looks a needle up every frame and the sequence
  // list reads the same stops.
  struct NeedleCache {
    std::uint64_t doc = 0;
    std::uint64_t generation = 0;
    std::uint8_t needles = 0;
    std::vector<std::string> loaded;
    std::vector<production::NeedleStop> stops;
  };
  std::optional<NeedleCache> needle_cache;
  // The thread charts the status line searches, kept until the person's own palettes or
  // their corrections change: the built-in charts are read afresh on every call.
  struct ChartCache {
    std::vector<production::Palette> own;
    std::vector<production::PaletteFix> fixes;
    std::vector<production::Palette> all;
  };
  std::optional<ChartCache> chart_cache;
  // ---- the tool rail and snap controls ----
  // ---- the app bar ----
  // ---- the sew-out player ----
  // ---- the timeline ----
  // The front plan's figures for the chips, worked out once per plan, hoop and speed.
  std::optional<timeline::Cache>& timeline_cache();
  const std::optional<timeline::Cache>& timeline_cache() const;
  // ---- the sequence list ----
  // The list's filter box; it belongs to the window, so it filters whichever design is
  // in front.
  std::string sequence_filter;
  // The key pass left this frame's Escape unused (a widget had the keyboard, no command
  // took it, or its command found nothing to cancel): the left panel may take it to
  // leave the Checks page, so one press has one effect.
  bool escape_unused = false;
  // ---- the Checks tab and the optimise sheet ----
  // ---- the options bar ----
  // ---- the point fields ----
  // ---- the geometry fields ----
  double rotate_step = 15.0;  // degrees each rotate button turns the selection
  // ---- selection conversions and the stitch direction section ----
  // ---- the stitch and width sections ----
  // The width section's "At" field took the keyboard on the Return key's request.
  bool stop_focused = false;
  // ---- (end of the bars' and panels' fields) ----
  // ---- canvas input routing and the creation tools ----
  // The modifier keys as the canvas read them at the start of its routing this frame;
  // `command` is Ctrl. The canvas record's `free_move` follows `command`.
  struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool command = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
  };
  Modifiers modifiers;
  bool trace_outline = false;  // click-to-stitch Run: round the region, else along its middle
  bool ignore_holes = false;       // click-to-stitch Fill: fill over the region's holes
  bool find_other_edge = true;     // click-to-stitch two-edge satins: a click on one edge puts the other
  // Click-to-stitch: the objects the last click that made objects made, and the thread
  // of its first object (or of the object a Shift-click added to). Alt-click sews in it.
  std::vector<ObjectId> last_made;
  std::optional<ThreadIndex> last_thread;

  // ---- export ----
  // The export machine, the file type (DST at first) and the writer's options.
  production::Machine& machine();
  const production::Machine& machine() const;
  formats::Format& export_format();
  formats::Format export_format() const;
  formats::WriteOptions& write_options();
  const formats::WriteOptions& write_options() const;
  bool worksheet = true;
  bool split_at_stops = false;

  // ---- sheets, messages and the canvas ----
  SheetKind sheet = SheetKind::None;
  SheetKind sheet_opened_at = SheetKind::None;  // the kind opened during this frame, if any
  std::pair<std::uint8_t, Rect> dialog_rect{255, Rect::empty()};
  LeftTab left_tab = LeftTab::Sequence;
  bool show_checks = false;
  std::vector<Toast> toasts;
  std::optional<std::pair<std::string, double>> said;
  std::optional<std::string> canvas_hint;
  Rect canvas_rect = Rect::empty();
  Rect title_rect = Rect::empty();
  Rect options_rect = Rect::empty();
  Rect timeline_rect = Rect::empty();
  float order_width = 0.0f;
  float props_width = 0.0f;
  bool reset_panels = false;
  std::optional<WidgetId> focus_at_end;
  bool typing_at_end = false;
  bool typing = false;
  std::optional<std::string> press_text;
  std::uint8_t press_modifiers = 0;
  bool enter_pressed = false;
  bool type_values = false;
  std::uint32_t staging_frames = 0;
  bool snapshot_requested = false;

  // ---- view switches ----
  bool show_stitches = true;
  bool show_outlines = false;
  bool show_jumps = false;
  bool show_grid = true;
  bool show_thread_shading = true;
  bool show_penetrations = false;
  bool show_stages = false;
  bool show_commands = false;
  bool show_density = false;
  bool show_rulers = true;
  bool hide_hoop_wood = false;
  bool show_floating_bar = true;
  bool snap = true;
  bool show_curvature = false;
  bool show_stitch_angles = false;

  // ---- session, services and caches ----
  std::string session_id;
  bool session_restored = false;
  std::unique_ptr<AgentBridge> bridge;  // none in a windowless run
  // The script that drives this run, when the environment names one.
  workflow::Slot& workflow();
  const workflow::Slot& workflow() const;
  // The update service (`zorl/update/updater.hpp`), held apart so that the units that do
  // not update include none of it; a state always has one.
  Updater& updater() { return *updater_; }
  const Updater& updater() const { return *updater_; }
  bool updater_live = false;
  bool update_start_noted = false;
  std::unique_ptr<lettering::FontCache> fonts;
  // Names every font the front design's lettering uses that is found nowhere on this
  // computer, each once a run, in a notice; the lettering keeps its text and settings.
  void note_missing_fonts();
  std::vector<std::string> fonts_noted;  // the font texts already named
  // Fills every missing stitch cache of the front design (making the font cache first when
  // there is none): what measures or orders objects by their stitches runs it.
  void fill_stitch_caches();
  std::vector<std::filesystem::path> system_fonts;
  // The same paths lowered for the font search, set with them by `properties::set_system_fonts`.
  std::vector<std::string> system_fonts_lowered;
  std::vector<std::string> shipped_fonts;
  std::vector<PendingPanel> panels;  // file panels in flight, oldest first
  // Runs a command row by id; the command layer installs it. Without one, commands do nothing.
  std::function<void(App&, std::string_view id)> run_command;

  // ---- messages ----
  void toast(std::string text);
  void toast_err(std::string text);
  // Makes `new_params` match the style the active tool makes.
  void sync_new_params();
  // Opens a sheet, remembering that it opened during this frame.
  void open_sheet(SheetKind kind);
  void close_sheet() { sheet = SheetKind::None; }

  // ---- toasts ----
  // Drops the toasts whose time ran out at `now`.
  void expire_toasts(double now);
  // The button of a toast was clicked: runs the action and removes every toast with an
  // equal action.
  void run_toast_action(const ToastAction& action, Host& host);

  // ---- guides ----
  // The guide sheet asked for a guide (index, runs down, place in mm); the shape tools'
  // sheet takes it from here.
  struct GuideSheetRequest {
    std::size_t index = 0;
    bool vertical = false;
    double at = 0.0;
    friend bool operator==(const GuideSheetRequest&, const GuideSheetRequest&) = default;
  };
  std::optional<GuideSheetRequest> guide_sheet;

  // ---- documents and tabs ----
  std::size_t tab_count() const { return others.size() + 1; }
  // The document at a tab position; none past the last tab.
  const Doc* doc_at(std::size_t position) const;
  Doc* doc_at(std::size_t position);
  // The tab position of the document with this id.
  std::optional<std::size_t> position_of(std::uint64_t id) const;
  Doc blank_doc(Design design);
  void push_tab(Doc doc, Host& host);
  void show_in_tab(Design design, std::optional<std::filesystem::path> path, Host& host);
  void remove_tab(std::size_t position, Host& host);
  std::string document_title() const;

  // ---- opening off the window's thread ----
  // A file this large or larger is read and planned on a worker.
  static constexpr std::uintmax_t background_open_bytes = 256 * 1024;
  // A picture file this large or larger that the person chooses is decoded on a worker:
  // a photo of a few megabytes takes the better part of a second.
  static constexpr std::uintmax_t background_artwork_bytes = 512 * 1024;
  // Takes the designs the workers have opened into their tabs, or closes a tab whose
  // file could not be opened.
  void poll_openings(Host& host);
  // The workers' font caches.
  std::shared_ptr<FontPool> worker_fonts;
  FontPool& font_pool();
  // The library saved to the data folder; a failure is the caller's to report.
  Status store_library() const;

  // ---- frame steps that do not draw ----
  void command(std::string_view id);
  void settle_front(Host& host);
  void rebuild();
  // The frame's `rebuild`: a large design is planned on a worker while the window goes
  // on with the stitches it has; anything that needs the plan now calls `rebuild`.
  void rebuild_in_frame();

  // ---- edit operations ----
  // Runs an operation on a copy of the design and the selection; a failure becomes one
  // error toast and changes nothing, a success takes the copy and sets the change marks.
  bool op_run(std::string_view message,
              const std::function<std::optional<std::string>(Design&, const std::vector<ObjectId>&)>& operation);
  // `operation` answers an expected value whose error is a sentence or an engine
  // `Error`; `op` answers the value (or, for an operation answering nothing, whether it
  // succeeded).
  template <class F>
  auto op(std::string_view message, F&& operation);
  // The change marks: the history's pending flag, `edited` and `replan`.
  void mark_changed();
  void undo();
  void redo();

  // ---- key dispatch ----
  // The command table whose rows the keys are checked against; none: a bound chord
  // stands for its command as it is.
  const zorl::commands::registry::Registry<App>* key_rows = nullptr;
  // The selected array (its index in the design's arrays) and its picked copy.
  std::optional<std::pair<std::size_t, std::size_t>> picked_copy() const;
  bool can_kern() const;

  // ---- preferences, support archive and updates ----
  prefs::WindowState prefs;  // the preferences window's open flag and page
  prefs::Values prefs_values;  // what the window shows while it is open
  std::optional<production::Library> prefs_before;  // put back by Cancel
  float prefs_zoom = 0.0f;  // the interface zoom when `prefs_before` was taken
  // Puts a look on the window; the shell installs it. Without one a look changes only
  // the library.
  std::function<void(const prefs::Look&)> show_look;

  // Opens the preferences window, at `page` when one is given, else where it was.
  void open_preferences(Host& host, std::optional<std::string_view> page);
  // Drives the open window for one frame: applies what changed at once, and saves the
  // library on OK, Cancel and Apply.
  void preferences(Host& host, prefs::Window& window);
  // Makes changed preferences take effect in the running window; `ui_scale` in percent.
  void apply_prefs_live(Host& host, std::span<const std::string> changed, std::optional<double> ui_scale);
  void set_appearance(Host& host, production::Appearance appearance);
  // Saves the library; a failure becomes the error toast "Couldn't save the preferences: …".
  void save_library();
  // Saves the library after an edit of it; false, with the error toast "Couldn't save the
  // library: …", when that failed.
  bool save_library_edit();
  // Installs the update: a staged release is kept for the quit and the window asked to
  // close when this copy can be replaced; an offered one starts downloading, to be
  // installed once it is ready.
  void install_update(Host& host);
  // Starts a check on the person's request and shows the Updates sheet; while a release
  // downloads or waits to be installed, only shows the sheet.
  void check_for_updates_now();
  // The product's web host, as the updater's messages name it.
  std::string web_host() const;

  // ---- drawing ----
  // Adds a point to the front document's draft; click-to-stitch places points with it too.
  void push_draft(double x, double y, bool curve, std::optional<geom::Pt> handle);

  // ---- the digitizing job and artwork ----

  // The digitizer jobs run; the engine's unless a test puts another in (set in app.cpp,
  // so that wrapping the engine is compiled once).
  Digitizer digitizer;
  // The threads the jobs run on; cancelled and joined at the latest when the state goes.
  JobWorkers job_workers;
  // Cancels every job and waits for its worker; the exit steps run it, so no worker is
  // left running when the program ends.
  void stop_jobs();

  // Loads a bitmap as the front document's artwork: its texture, its pixels and, when
  // `place` is set or the design has none, a fresh backdrop. False, with an error toast
  // and nothing changed, when the file does not decode.
  bool load_backdrop(const std::filesystem::path& path, Host& host, bool place);

  // ---- agents ----
  // The windowless application that serves agents over MCP: its own host (no window, no
  // input), the library as stored but never saved, the headless flag set, and no session,
  // recovery copies, workflow, bridge or live updater.
  static App make_headless();
  // What agents can look at: the views "design", "objects" and "hoop" (agent_views.hpp),
  // and one of them built; any other name fails.
  std::vector<zorl::control::protocol::View> views() const;
  std::expected<zorl::commands::registry::Json, std::string> view(std::string_view name, const zorl::core::json::Value& params);
  // One entry per open document, in tab order, whose digitizing job still runs.
  std::vector<zorl::control::protocol::Job> jobs() const;
  // The front document's id above the low 40 bits of its rebuild counter.
  std::uint64_t revision() const;
  // Before and after each of an agent's requests: waits for background jobs (at most
  // 600 s, looking every 20 ms), then drops the toasts and brings the plan up to date.
  void catch_up();
  // The host a windowless application owns; empty for the window's.
  std::shared_ptr<Host> own_host;

  // ---- agent views and files ----
  // The machine file an agent or a script asked for at `path`, in the call's "format",
  // else the path's, else the Export sheet's; the reply names the files written, the
  // format and the failing checks. A failure is one sentence and writes nothing more
  // than the export itself left.
  std::expected<zorl::commands::registry::Json, std::string> export_for_agent(
      const zorl::commands::registry::Call& call, std::string_view path);
  // A picture (behind the design) or an SVG (its shapes at their own size, selected)
  // from `path`; the reply says whether artwork is behind the design now and how many
  // objects came in.
  std::expected<zorl::commands::registry::Json, std::string> import_artwork_for_agent(
      const zorl::commands::registry::Call& call, std::string_view path);

  // ---- screen staging ----
  // The query the command palette opens with.
  std::optional<std::string> staged_palette_query;

  // ---- canvas rules ----
  // The front document's art map while it matches the artwork and its placement as they
  // are now; none while it is being made, and without visible decoded artwork.
  clickstitch::SharedMap art() const;

  // ---- sheets ----
  // The kind focus tracking saw last; differs from `sheet` only in the frame it changed.
  SheetKind sheet_seen = SheetKind::None;
  // The next sheet field that asks for it takes the keyboard, once.
  bool autofocus_pending = false;
  // The widget that had the keyboard when a sheet opened over none.
  std::optional<WidgetId> focus_before_sheet;
  // Focus to give back after the last sheet closed, and the frames left until then.
  std::optional<WidgetId> focus_return;
  std::uint8_t focus_return_frames = 0;

  // ---- stitch display ----
  // What the canvas's stitch layer built and keeps between frames, and the ghost lines
  // of the open sheet with their key; made by the canvas on its first frame.
  std::shared_ptr<canvas::StitchDisplay> stitch_display;
  std::shared_ptr<canvas::GhostCache> ghost_cache;

 private:
  App();
  std::unique_ptr<Updater> updater_;
};

namespace op_detail {
template <class E>
std::string sentence_of(E&& error) {
  if constexpr (requires { error.message; }) {
    return std::string(std::forward<E>(error).message);
  } else {
    return std::string(std::forward<E>(error));
  }
}
}  // namespace op_detail

template <class F>
auto App::op(std::string_view message, F&& operation) {
  using Value = typename std::invoke_result_t<F&, Design&, const std::vector<ObjectId>&>::value_type;
  if constexpr (std::is_void_v<Value>) {
    return op_run(message, [&](Design& design, const std::vector<ObjectId>& selection) -> std::optional<std::string> {
      auto result = operation(design, selection);
      if (!result) return op_detail::sentence_of(std::move(result).error());
      return std::nullopt;
    });
  } else {
    std::optional<Value> out;
    const bool ok =
        op_run(message, [&](Design& design, const std::vector<ObjectId>& selection) -> std::optional<std::string> {
          auto result = operation(design, selection);
          if (!result) return op_detail::sentence_of(std::move(result).error());
          out = std::move(*result);
          return std::nullopt;
        });
    if (!ok) out.reset();
    return out;
  }
}

// ---- start-up before the window ----

// Queues the design files named on the command line for the window; a script or
// screen staging in the environment makes the window repaint every frame.
void before_launch(std::span<const std::filesystem::path> paths);
// 2 when the stored "layout.system_title_bar" preference is on, else 1.
std::uint8_t window_frame_of(const production::Library& library);
std::uint8_t window_frame();
// The stored library; a damaged file is set aside and noted for the window to tell.
production::Library load_library();
// 13 digits of Unix milliseconds, then a process-wide counter modulo 1000 in 3 digits.
std::string make_session_id(std::int64_t unix_millis);
std::string make_session_id();

namespace tabs {
// Hands files to the window; they open on a later frame.
void open_later(std::vector<std::filesystem::path> paths);
// What `open_later` queued, taken.
std::vector<std::filesystem::path> take_handed_over();
// The waker `open_later` calls so the window comes to a frame.
void wake_for_files(Waker waker);
}  // namespace tabs

namespace properties {
// Every thread chart of the library, read again only when the person's own palettes or
// corrections changed.
const std::vector<production::Palette>& thread_charts(App& app);
}  // namespace properties

namespace support {
// The product's web host: what follows the "@" of its support address.
std::string web_site(const zorl::product::Product& product);
}  // namespace support

namespace menu {
// The last component of a recent path; the whole text when it has none.
std::string recent_label(std::string_view path);
}  // namespace menu

}  // namespace tavelo::app
