// The auto-digitize sheet's state, one per document: the artwork it belongs to, the
// options its generation was counted for, the preview shown and the run under way, the
// textures drawn for them, the vision jobs, the thread picker and the staged step; and the
// stored options' reset for a kind of artwork.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/auto/auto_jobs.hpp"
#include "app/state/auto/auto_preview.hpp"
#include "app/state/core/host.hpp"
#include "autodigitize/options/options.hpp"
#include "base/rgb.hpp"
#include "geom/geom.hpp"
#include "vision/text/text.hpp"

namespace tavelo::app {
namespace auto_ {

// What the preview column shows.
enum class View : std::uint8_t { Stitches = 0, Parts = 1, Artwork = 2 };

// The uploaded picture of the Stitches or Parts view and what it was drawn for.
struct PreviewTexture {
  TextureId texture = 0;
  std::uint64_t generation = 0;
  View view = View::Stitches;
  std::optional<geom::Pt> picked;
};
// The Artwork view's veil outside the subject, and the preview generation it was drawn
// for (0 without a preview).
struct SubjectTexture {
  TextureId texture = 0;
  std::uint64_t key = 0;
};

struct AutoState {
  std::optional<geom::Pt> picked;  // design mm, inside the part chosen
  std::optional<ArtKey> art_key;
  std::optional<std::pair<autodigitize::AutoOpts, bool>> last;  // options and subject flag
  std::optional<Preview> preview;
  std::optional<PreviewTexture> preview_texture;
  std::optional<SubjectTexture> subject_texture;
  Pending<std::vector<vision::FoundText>> words_job;
  std::vector<bool> chosen_words;
  std::string picker_filter;
  std::string stage;
  Pending<autodigitize::Subject> subject_job;
  double changed_at = 0.0;
  std::uint64_t generation = 0;
  std::optional<PreviewJob> job;
  std::optional<Rgb> picker_colour;
  bool subject_on = false;
  View view = View::Stitches;

  // A preview exists, of the generation in force, and options were counted for it.
  bool current() const { return preview && preview->generation == generation && last.has_value(); }
  // Free a picture through `host` (none: only forget it) and forget it. The host keeps
  // textures by name, so an old picture goes before a new one takes its name.
  void free_preview_texture(Host* host);
  void free_subject_texture(Host* host);
  // Frees both textures through `host` and forgets them.
  void free_textures(Host& host);
};

// The stored options for a new kind of artwork: the kind's defaults, keeping the colour
// drops, colour edits, fixed threads and resolution cap of `old`.
autodigitize::AutoOpts preset_reset(const autodigitize::AutoOpts& old, autodigitize::Preset preset);

// The sentence describing a kind of artwork under its choice.
std::string_view preset_description(autodigitize::Preset preset);

}  // namespace auto_

class App;

// Writes a background job's line to the product's log (nothing without a product).
auto_::LogLine job_log(const App& app);
// The options for digitizing the front document: the sheet's settings, placed where
// the artwork lies, at the backdrop's finished width. None without artwork or without a
// backdrop on the design.
std::optional<autodigitize::AutoOpts> auto_opts(const App& app);
// Lays the backdrop `shown` where a run asked with `asked` laid the whole artwork,
// `artwork_width_mm` wide about the asked centre: the image then lies under the stitches,
// and its share sewn keeps the finished width asked. Nothing when the run did not say (0),
// or either has no backdrop, or they show different files.
void lay_artwork(std::optional<design::Backdrop>& shown, const std::optional<design::Backdrop>& asked,
                 double artwork_width_mm);
// The auto-digitize sheet's step for the front document, every frame it is shown:
// artwork change, the vision jobs, the preview runs and the staged step.
void auto_tick(App& app);
// The stored options reset for a new kind of artwork; the picked part is forgotten.
void reset_auto_preset(App& app, autodigitize::Preset preset);
// Starts digitizing the front document's artwork in the background, replacing (and so
// cancelling) its earlier job, and closes the open sheet. Reports through toasts. A
// current preview of the auto-digitize sheet is taken instead, as a job already done.
void start_auto_digitize(App& app);

}  // namespace tavelo::app
