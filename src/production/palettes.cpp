/*
 * Builds the built-in palettes from two sources, the embedded Richword document and the row tables
 * of the machine charts, and matches design threads to a palette by colour. The Richword text is
 * parsed into private records whose strings are then moved into a Palette, while chart copies its
 * rows directly. Both end in the same Palette type and differ in first_match, which nearest uses
 * to leave out a chart's first row. match_threads goes through nearest, so it follows that rule
 * without knowing which kind of palette it was given.
 */
#include "production/palettes.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <ranges>
#include <utility>

#include "production/palettes_form.hpp"
#include "zorl/product/crash.hpp"

ZORL_JSON_DEFINE_ROOT(tavelo::production::PaletteThread);
ZORL_JSON_DEFINE_ROOT(tavelo::production::Palette);
ZORL_JSON_DEFINE_ROOT(tavelo::production::PaletteFix);
ZORL_JSON_DEFINE_ROOT(std::vector<tavelo::production::Palette>);
ZORL_JSON_DEFINE_ROOT(std::vector<tavelo::production::PaletteFix>);

namespace tavelo::production {

// The document's own records: only the keys the palette is built from are read, all of
// them required.
struct RichwordThread {
  std::string code;
  std::string series;
  std::string madeira;
  std::string name;
  // The value "none" marks a thread without a usable name; read_richword then makes one from the
  // code.
  std::string name_source;
  Rgb rgb{};
};

struct RichwordFile {
  std::string palette;
  std::string brand;
  std::string verified;
  std::string unverified;
  std::vector<RichwordThread> threads;
};

}  // namespace tavelo::production

template <>
struct zorl::core::json::Form<tavelo::production::RichwordThread> : Record<tavelo::production::RichwordThread> {
  using T = tavelo::production::RichwordThread;
  static constexpr std::string_view name = "RichwordThread";
  static constexpr auto fields = std::tuple{
      field("code", &T::code),       field("series", &T::series),           field("madeira", &T::madeira),
      field("name", &T::name),       field("name_source", &T::name_source), field("rgb", &T::rgb),
  };
};

template <>
struct zorl::core::json::Form<tavelo::production::RichwordFile> : Record<tavelo::production::RichwordFile> {
  using T = tavelo::production::RichwordFile;
  static constexpr std::string_view name = "RichwordFile";
  static constexpr auto fields = std::tuple{
      field("palette", &T::palette),       field("brand", &T::brand),     field("verified", &T::verified),
      field("unverified", &T::unverified), field("threads", &T::threads),
  };
};

// Defined in the source the build generates from richword.json.
namespace tavelo::production::embedded {
extern const unsigned char richword_json[];
extern const std::size_t richword_json_size;
}  // namespace tavelo::production::embedded

namespace tavelo::production {

design::Thread Palette::thread(const PaletteThread& entry) const {
  design::Thread t = design::Thread::make(entry.name, entry.rgb);
  t.code = entry.code;
  t.brand = brand;
  t.needle = 0;
  return t;
}

const PaletteThread* Palette::nearest(Rgb rgb) const {
  // Covers an empty palette and also keeps subspan within its precondition, since an offset past
  // the end is undefined. With first_match 1, a chart of a single row has nothing to match.
  if (first_match >= threads.size()) return nullptr;
  // The candidates are pointers to the palette's own entries, so the result is valid only while
  // the palette lives and its threads are not reallocated.
  auto candidates = std::span(threads).subspan(first_match) |
                    std::views::transform([](const PaletteThread& t) { return &t; });
  const auto best = design::nearest_by(candidates, design::packed(rgb),
                                       [](const PaletteThread* t) { return design::packed(t->rgb); });
  return best.value_or(nullptr);
}

Palette chart(std::string name, std::string brand, std::span<const formats::charts::ChartThread> rows) {
  // The braces fill Palette by position and must follow its member order: name, brand, threads,
  // notes, first_match.
  Palette p{std::move(name), std::move(brand), {}, std::string(chart_notes), formats::first_thread};
  p.threads.reserve(rows.size());
  // Rows are copied one to one, so a thread's index equals its row number, which first_match
  // counts on. Series and note stay empty.
  for (const auto& row : rows) p.threads.push_back({std::string(row.code), std::string(row.name), row.rgb, {}, {}});
  return p;
}

// The length comes from richword_json_size, so the embedded bytes need no terminating zero.
std::string_view richword_document() {
  return {reinterpret_cast<const char*>(embedded::richword_json), embedded::richword_json_size};
}

Result<Palette> read_richword(std::string_view text) {
  auto file = zorl::core::json::from_text<RichwordFile>(text);
  if (!file) return std::unexpected(file.error());
  // The notes are the document's two remarks joined by a space. With first_match 0 even the first
  // thread can be matched, unlike in a machine chart.
  Palette p{std::move(file->palette), std::move(file->brand), {}, file->verified + " " + file->unverified, 0};
  p.threads.reserve(file->threads.size());
  for (auto& t : file->threads) {
    // The name must be made before the next statement moves the code away. A thread with code 1234
    // and source "none" is called "Richword 1234".
    std::string name = t.name_source == "none" ? "Richword " + t.code : std::move(t.name);
    p.threads.push_back({std::move(t.code), std::move(name), t.rgb, std::move(t.series),
                         "Madeira " + t.madeira + "; colour approximate"});
  }
  return p;
}

// Callers get a Palette and no error to handle: a built-in document that does not parse ends in
// fail, and the dereference after it relies on fail not returning.
Palette richword() {
  auto p = read_richword(richword_document());
  if (!p) zorl::product::fail("the built-in Richword thread document does not read: " + p.error().message);
  return std::move(*p);
}

std::vector<Palette> builtin_palettes() {
  std::vector<Palette> out;
  out.push_back(richword());
  out.push_back(chart("Brother (PES/PEC chart)", "Brother", formats::charts::BROTHER));
  out.push_back(chart("Janome (JEF chart)", "Janome", formats::charts::JANOME));
  return out;
}

namespace {

// True for an empty string as well, since all_of holds over no characters. The unsigned char
// parameter matters because isspace is undefined for negative values other than EOF.
bool blank(std::string_view text) {
  return std::ranges::all_of(text, [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void match_threads(design::Design& design, const Palette& palette) {
  for (design::Thread& t : design.threads) {
    // A thread filled here has a code afterwards, so a second run with another palette leaves it
    // as it is, provided the matched entry's code is not blank.
    if (!blank(t.code)) continue;
    const PaletteThread* best = palette.nearest(t.rgb);
    // A null result comes from the palette having nothing to match, not from this thread's colour,
    // so the remaining threads need no try.
    if (best == nullptr) return;
    t.name = best->name;
    t.code = best->code;
    t.rgb = best->rgb;
    t.brand = palette.brand;
  }
}

}  // namespace tavelo::production
