// The stitch-out checks: plain sentences about what would sew badly, judged against the
// Poolin EOX (15 needles, 200 colour steps, a trim after 3 jumps in a row) and the DST
// format's longest move, each with the repair the checks tab can perform.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"
#include "lettering/lettering.hpp"
#include "pattern/pattern.hpp"

namespace tavelo::diagnostics {

// Ordered: larger is more serious.
enum class Severity : std::uint8_t { Info = 0, Warn = 1, Error = 2 };

enum class Category : std::uint8_t { Shape = 0, StitchLength = 1, Density = 2, Travel = 3, Hoop = 4, Threads = 5 };

// The word the checks tab shows beside a message.
std::string_view label(Category category);

enum class FixKind : std::uint8_t { MinLen = 0, MaxLen = 1, Spacing = 2, TrimBefore = 3, Centre = 4, RoundCorners = 5 };

// An automatic repair. `object` is the object's id (not its position); `value` is in mm.
struct Fix {
  FixKind kind = FixKind::Centre;
  ObjectId object;
  double value = 0.0;

  friend bool operator==(const Fix&, const Fix&) = default;
};

struct Warning {
  std::optional<ObjectId> object;  // the object the sentence is about
  std::optional<geom::Pt> at;      // where the problem lies, design mm
  std::optional<Fix> fix;
  std::string message;
  Severity severity = Severity::Info;
  Category category = Category::Shape;

  friend bool operator==(const Warning&, const Warning&) = default;
};

// What the checks need to know of one stitch font at a lettering's height.
struct StitchFontFacts {
  std::optional<std::string> size_problem;  // the font's size rule, when it speaks
  std::optional<double> min_height_mm;      // the smallest height the font declares
  double design_height = 0.0;               // mm the font was digitized at
  bool vector = false;                      // made of vector pieces rather than stitches
};

// Asks the font cache for the stitch font `name`; none when it is missing or cannot be
// loaded. The stitch-font library provides the definition.
std::optional<StitchFontFacts> stitch_font_facts(lettering::FontCache& fonts, std::string_view name, double height);

using FontFacts = std::function<std::optional<StitchFontFacts>(std::string_view name, double height)>;

// What a run of the checks keeps for the next one over the same design after an edit:
// each object's extent and own findings, by id, beside the object as it was judged. The
// next run judges again only the objects that differ from that, and those whose own
// findings read more than the object (lettering, a faux merrow's border); the findings
// over the whole stitch list are always made afresh. Findings are those of a run without.
struct CheckMemory {
  struct Kept {
    design::EmbObject object;
    geom::BBox box;
    std::vector<Warning> own;
  };
  using Objects = std::unordered_map<ObjectId, Kept>;
  Objects objects;
};

// Every check over the design and the pattern just planned from it, most serious first
// (equal severities keep the order the checks produced them in). The cache is taken
// exclusively because asking for a stitch font may load it.
std::vector<Warning> check(const design::Design& design, const pattern::Pattern& pattern,
                           lettering::FontCache& fonts);
// The same with the stitch fonts answered by `fonts`.
std::vector<Warning> check_with(const design::Design& design, const pattern::Pattern& pattern,
                                const FontFacts& fonts);
// Both, reusing and then refreshing what `memory` kept of the last run.
std::vector<Warning> check(const design::Design& design, const pattern::Pattern& pattern,
                           lettering::FontCache& fonts, CheckMemory& memory);
std::vector<Warning> check_with(const design::Design& design, const pattern::Pattern& pattern,
                                const FontFacts& fonts, CheckMemory& memory);

// How the planned stitches lie in the hoop's sewing field: every one inside as placed; some
// outside, but all inside once the design (its box's centre `design_centre`, mm) is
// centred on the hoop; or some outside even then. The hoop check and the figures beside
// it both read this one measure. A centre that is not finite counts as the centre of the
// stitches' extent; an empty plan lies inside.
enum class HoopFit : std::uint8_t { Inside, OffCentre, TooBig };
HoopFit hoop_fit(const pattern::Pattern& pattern, const design::Hoop& hoop, geom::Pt design_centre);

// Performs one fix through the design operations; an id no object carries changes nothing.
void apply(design::Design& design, const Fix& fix);

// The sentence of an object whose stitch generation gave up part way (its cache says
// "too large").
inline constexpr std::string_view too_large_sentence =
    "{} is too large or too detailed to stitch in full, so part of it will not sew. Simplify or split it.";

}  // namespace tavelo::diagnostics
