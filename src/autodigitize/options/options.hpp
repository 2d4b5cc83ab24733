// The options of an auto-digitize run, the person's choices they carry, the subject mask
// and what a run reports besides its objects. Options that come from outside (the command
// line, the window) pass through check_outside before a run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "image/image.hpp"
#include "base/result.hpp"
#include "base/rgb.hpp"
#include "design/params/params.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"

namespace tavelo::autodigitize {

using geom::Pt;

// Reports a fraction from 0 to 1; answering false cancels the run.
using Progress = std::function<bool(float)>;

// The subject of the artwork as a grey mask (255 subject, 0 background), shared read-only.
// Two subjects are equal when they share one mask or hold the same size and bytes.
struct Subject {
  std::shared_ptr<const image::GreyImage> mask;  // never null once made

  static Subject make(image::GreyImage grey);
  const image::GreyImage& image() const;
  friend bool operator==(const Subject& a, const Subject& b);
};

enum class Preset : std::uint8_t { Logo = 0, LineArt = 1, Photo = 2 };
enum class PatchMode : std::uint8_t { Auto = 0, On = 1, Off = 2 };
enum class RegionKind : std::uint8_t { Fill = 0, Satin = 1, Run = 2, Skip = 3 };

// "Logo", "Line art", "Photo" and the command-line words "logo", "line-art", "photo".
std::string_view label(Preset preset);
std::string_view word(Preset preset);
std::optional<Preset> preset_from_word(std::string_view word);
// "Fill", "Satin" ("Fill with satin arms" when wide_arms), "Run", "Don't sew".
std::string_view label(RegionKind kind, bool wide_arms = false);

// One edit of a found colour; a choice applies to the found colour less than 10 CIEDE2000
// units from the colour it names (UseThread, Drop) or nearest to it (Merge).
struct ColourEdit {
  struct UseThread {
    design::Thread thread;
    Rgb colour{};
    friend bool operator==(const UseThread&, const UseThread&) = default;
  };
  struct Merge {
    Rgb from{};
    Rgb into{};
    friend bool operator==(const Merge&, const Merge&) = default;
  };
  struct Drop {
    Rgb colour{};
    friend bool operator==(const Drop&, const Drop&) = default;
  };

  std::variant<UseThread, Merge, Drop> edit;
  friend bool operator==(const ColourEdit&, const ColourEdit&) = default;
};

// A word of the artwork to lift out and rebuild as lettering; corners in hoop-centred
// design millimetres, in the order the text finder reports them.
struct Rebuild {
  std::string text;
  std::array<Pt, 4> corners{};
  friend bool operator==(const Rebuild&, const Rebuild&) = default;
};

struct AutoOpts {
  std::optional<std::uint32_t> colours;
  std::optional<double> underlap;  // mm
  std::vector<Rgb> drop_colours;
  std::vector<ColourEdit> colour_edits;
  std::vector<design::Thread> fixed_threads;
  std::vector<std::pair<Pt, RegionKind>> part_kinds;  // design mm
  std::string fabric;
  std::vector<Rebuild> words;
  double width_mm = 90.0;
  Pt centre{};
  double speck_area = 1.0;  // mm²
  double spacing_mm = 0.4;
  double angle_deg = 45.0;
  double max_px_per_mm = 12.0;
  std::optional<Subject> subject_mask;
  bool leave_background = true;
  bool turn_per_colour = true;
  bool satin_narrow_bands = true;
  bool blended_gradients = true;
  bool outline_darkest = false;
  bool smooth_joins = false;
  Preset preset = Preset::Logo;
  PatchMode patch_mode = PatchMode::Auto;
  std::optional<design::params::MerrowLook> border_kind;

  static AutoOpts for_preset(Preset preset);
  friend bool operator==(const AutoOpts&, const AutoOpts&) = default;
};

// The artwork as a run reads it: the whole image, or one already reduced while it was
// decoded (image::decode_within), with the artwork's own size, which the resolution and the
// placement follow, and a way to decode the whole image for a pass that needs another one.
struct Artwork {
  const image::RgbaImage* image = nullptr;
  image::ImageSize size;                          // the artwork's own width and height
  std::function<image::RgbaImage()> whole = {};  // used only when `image` is not whole
  static Artwork of(const image::RgbaImage& whole);
};

// Limits on options from outside: more colours or a larger working image would make a
// run take hours or exhaust memory.
inline constexpr std::uint32_t max_colours = 256;
inline constexpr std::uint64_t max_working_pixels = 64'000'000;

// Refuses, with one sentence, options a run must not get: more than max_colours colours, a
// width or resolution that is not a positive finite number, or a working image of the
// artwork (width x height pixels) above max_working_pixels.
Status check_outside(const AutoOpts& opts, std::uint32_t artwork_width, std::uint32_t artwork_height);

// A point of the artwork in pixels to hoop-centred design millimetres at the options'
// width: p * s - (W * s / 2, H * s / 2) + centre with s = width_mm / W (W = 0 counts as 1).
Pt artwork_to_design(Pt p, std::uint32_t artwork_width, std::uint32_t artwork_height, const AutoOpts& opts);

struct AutoResult {
  std::vector<std::string> notes;
  std::optional<std::string> not_patch_reason;
  std::size_t objects = 0;
  std::size_t threads = 0;
  bool patch = false;
  // How wide the whole artwork was laid on the fabric, mm, about the options' centre: the
  // width asked, or the corrected one when what is sewn is narrower than the artwork.
  double artwork_width_mm = 0.0;
  friend bool operator==(const AutoResult&, const AutoResult&) = default;
};

// "Not sewn as a patch: " followed by the reason and a full stop.
std::string not_patch_note(std::string_view reason);

}  // namespace tavelo::autodigitize
