// Screen staging: a window run, switched on by `TAVELO_SNAPSHOT`, that builds a scene
// from further `TAVELO_*` variables, waits for it to settle and has the window written
// to one picture. What can be worked out without the window lives here as plain
// functions over an environment reader, so a test gives both the variables and the clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "zorl/update/manifest.hpp"

namespace zorl::product {
struct Product;
}

namespace tavelo::app {
struct TextureImage;

namespace staging {

// One of the product's variables by its name without the prefix ("SNAPSHOT"): its text,
// the empty text included; none when it is unset or not valid UTF-8.
using Env = std::function<std::optional<std::string>(std::string_view name)>;
// The process's own environment under the product's prefix.
Env process_env(const zorl::product::Product& product);
// A staging run: `TAVELO_SNAPSHOT` holds text.
bool on(const Env& env);

// An unsigned decimal number with at most one leading "+"; none for an empty text, a
// lone sign, a "-", any other character or a value past 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text);
// The interface zoom: a decimal number; none for anything else, and for a factor that is
// not finite or not above 0, which the window could not be drawn at.
std::optional<float> parse_zoom(std::string_view text);

// One piece of `TAVELO_TABS`: the sample id and what its last character asks for.
enum class TabMark : std::uint8_t { None, Edited, Job };
struct TabPiece {
  std::string sample;
  TabMark mark = TabMark::None;
  friend bool operator==(const TabPiece&, const TabPiece&) = default;
};
// Split at every ","; spaces stay part of the id. Every trailing "*" and "!" is stripped
// from the id, and only the very last character decides the mark.
std::vector<TabPiece> parse_tabs(std::string_view value);

// `TAVELO_DIALOG` split at its first ":" into the sheet name and its argument (empty
// without a ":"); an unset variable gives two empty texts.
struct DialogValue {
  std::string name;
  std::string argument;
  friend bool operator==(const DialogValue&, const DialogValue&) = default;
};
DialogValue split_dialog(const std::optional<std::string>& value);

// ---- the frame schedule ----

// The frames at which the scene is built and the appearance switch and the colour picker
// are staged, counted after the frame's own increment.
inline constexpr std::uint64_t scene_frame = 2;
inline constexpr std::uint64_t switch_frame = 6;
inline constexpr std::uint64_t picker_frame = 8;
// The capture waits for this frame and this clock, and for an auto-digitize preview at
// most until `preview_wait_limit` on the clock.
inline constexpr std::uint64_t first_capture_frame = 16;
inline constexpr double settle_clock = 0.5;
inline constexpr double preview_wait_limit = 30.0;

// Whether a frame waits for the auto-digitize preview: it is still being made and the
// clock (seconds since the window started) is below the limit.
bool waiting_for_preview(bool preview_pending, double clock);
// Whether this frame asks for the capture: the frame and the clock far enough, no wait
// and no capture asked for before.
bool capture_due(std::uint64_t frame, double clock, bool waiting, bool requested);

// The menu steps of the raw-input hook, from the frame count the hook sees (the one of
// the previous frame): at 6 a click on the app bar's menu button, from 9 to 12 the pointer
// on the entry of `menu`, one point further right each frame.
struct MenuStep {
  std::string handle;  // the published control's name
  float right = 0.0f;  // points right of its position
  bool click = false;  // a move there, a press and a release of the primary button
  friend bool operator==(const MenuStep&, const MenuStep&) = default;
};
std::optional<MenuStep> menu_step(std::uint64_t frames_seen, std::string_view menu);

// ---- the sample update release ----

// The release's platform: the updater's word for this build's system.
inline constexpr std::string_view release_platform = "linux-x64";
// Where the product's releases are downloaded from, and the update service's host.
inline constexpr std::string_view download_address = "https://tavelo.brevant.example/download/";
inline constexpr std::string_view update_host = "updates.tavelo.brevant.example";
inline constexpr std::uint64_t release_size = 14'680'064;

// The major number of `version` ("0.11.0"), ".", its minor number plus `step` (never
// below 0), and ".0". A part that is no number counts as 0.
std::string snapshot_version(std::string_view version, std::int64_t step);
// The same for the application's own version.
std::string snapshot_version(std::int64_t step);
// The release the update scenes show, dated `date` (seconds since 1970).
zorl::update::manifest::Manifest snapshot_release(std::string_view version, std::int64_t date);

// The design a recovery scene names: one absolute path of 117 characters, nested in a
// home folder's documents, an embroidery folder, a year's customers and a project.
std::filesystem::path sample_recovery_path();

// What ends a staging run: writes the delivered picture to `path` in the format its
// extension names, then ends the process (status 1 when nothing could be written).
std::function<void(const TextureImage&)> capture_callback(std::filesystem::path path,
                                                          const zorl::product::Product* product);

}  // namespace staging

class App;
class Host;

// One frame of a staging run, before the frame is drawn: counts it, stages the
// appearance switch, the colour picker and (at frame 2) the scene, and asks once for
// the capture when the scene has settled. Does nothing unless `TAVELO_SNAPSHOT` holds text.
void dev_snapshot(App& app, Host& host, const staging::Env& env);
// The scene of the staging variables, read in their fixed order.
void stage_scene(App& app, Host& host, const staging::Env& env);
void stage_dialog(App& app, Host& host, const staging::DialogValue& dialog,
                  const std::filesystem::path& recovery_path);
void stage_tool(App& app, std::string_view value);
void stage_curves(App& app, std::string_view scene);
// The layout scenes of `TAVELO_LAYOUT`.
void snapshot_layout(App& app, std::string_view scene, Host& host);
// Copies of `ids` one step to the right, selected, their stitches made; no toast.
std::vector<ObjectId> stage_copies(App& app, std::span<const ObjectId> ids, double step);

}  // namespace tavelo::app
