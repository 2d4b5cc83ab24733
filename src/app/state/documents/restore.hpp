// The restore sheet as the state decides it: the intro and the lines of each card, the
// scale of a preview, the previews themselves (made by a background job, so opening the
// sheet never stalls the window on a full stitch generation), and the two answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/state/core/host.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "design/design.hpp"
#include "base/rgb.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::app {

class App;
struct RecoveredWork;

namespace restore {

inline constexpr std::string_view title = "Restore unsaved work?";

// The name the person knew the work by: its tab's, the file's name without the ending
// when it came from a file, else the design's name.
std::string shown_name(const RecoveredWork& work);
// One design: "Tavelo closed before “{name}” was saved. A copy from {age} is ready."; more:
// "Tavelo closed before {n} designs were saved. ...". Empty for none.
std::string intro(std::span<const RecoveredWork> found);
// "{objects} object{s}, {stitches} stitches", the stitches with thousands separators.
std::string counts(std::size_t objects, std::uint64_t stitches);
// "Restored. Save to keep it." or "Restored {n} designs. Save each to keep it."
std::string restored_toast(std::size_t count);

// Pixels per millimetre of a preview: 300 over the larger side of the stitch and jump
// bounds in millimetres (at least 10), held to 1..12.
float scale(const pattern::Pattern& pattern);

// One card's preview: its needle stitches and, when there is anything to show and the
// picture fits the engine's cap, the picture on the design's fabric colour.
struct Preview {
  std::uint64_t stitches = 0;
  std::optional<TextureImage> image;
};
// The picture of a stitch list at `scale` on the fabric colour; none when nothing is sewn
// or moved to, or when the whole would not fit the engine's cap on a side.
std::optional<TextureImage> picture(const pattern::Pattern& pattern, Rgb fabric);
// Generates the design's stitches (on its own copy and font cache) and draws them. Runs
// on a worker; touches nothing shared.
Preview make_preview(design::Design design);

// The previews of the open restore sheet: a job that makes them all, then the textures
// "recovery-{i}" the window thread loaded from them. The window thread never waits for
// the job: it takes the results with a lock it only tries.
struct Previews {
  struct Shared {
    std::mutex lock;
    std::optional<std::vector<Preview>> done;
    std::atomic<bool> cancel{false};
  };
  std::size_t count = 0;                       // copies the job was started for
  bool started = false;                        // the job was started for this opening
  std::shared_ptr<Shared> job;                 // in flight; none once taken
  std::vector<std::uint64_t> stitches;         // per card, once the job landed
  struct Shown {
    TextureId id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  std::vector<std::optional<Shown>> textures;  // per card, once the job landed
};

// Each frame of the sheet: starts the job when the found list's length differs from the
// one the previews were made for, and loads the textures once it landed. The textures
// also go into `recover_thumbs(app)`, so leaving the sheet frees them.
void poll(App& app, Host& host);
// Frees the textures and lets go of a job in flight (it finishes unheard).
void forget(App& app, Host& host);
// The sheet was left (its textures are freed by focus tracking): the job in flight is
// cancelled and its results dropped, so opening the sheet again makes them afresh.
void leave(App& app);
// The state's previews, made on first use.
Previews& previews_of(App& app);

// The footer: "Restore" reopens every copy and says so; "Discard" deletes them and goes
// on to the first-run setup when it was never done.
void restore_all(App& app, Host& host);
void discard_all(App& app);

}  // namespace restore
}  // namespace tavelo::app
