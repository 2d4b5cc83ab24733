/*
 * Backs the lettering card: it names and searches fonts, gives advice on letter size, writes an
 * edited text back into its object and loads predigitized font folders in the background. An edit
 * arrives as a full copy of the lettering and is compared bit for bit with the stored one, so an
 * unchanged copy doesn't invalidate the object. FontFolders, kept in the app's slots, starts a
 * std::async job when a font is first asked for, and the font appears only after a later poll.
 * Folders a person adds wait in a separate queue that finish_font_folders drains into the library,
 * the text object and the loaded fonts.
 */
#include "app/state/properties/properties_lettering.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <variant>

#include <fmt/format.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/imports.hpp"
#include "production/presets.hpp"
#include "zorl/core/utf8.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {
namespace properties {

namespace fs = std::filesystem;
using design::params::SmallText;
using design::params::Style;

// ---- the font row ----

std::string folder_name(std::string_view folder) {
  // Both kinds of separator count on every platform: "/fonts/rose/" and "C:\fonts\rose" both give
  // "rose". A path made only of separators gives an empty name, which load_folder checks for.
  std::string_view rest = folder;
  while (!rest.empty() && (rest.back() == '/' || rest.back() == '\\')) rest.remove_suffix(1);
  const std::size_t cut = rest.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? rest : rest.substr(cut + 1));
}

std::string file_stem(std::string_view path) {
  // Taking the last component first keeps dots in directory names out of the search. Only the last
  // extension goes: "a.b/rose.bold.ttf" gives "rose.bold".
  const std::string name = folder_name(path);
  const std::size_t dot = name.rfind('.');
  // A name whose only dot leads it (".fonts") has no extension.
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string font_face(const std::optional<std::string>& font, const std::optional<std::string>& stitch_font_name) {
  const design::FontRef ref = design::font_reference(font);
  switch (ref.kind) {
    case design::FontRef::Kind::BuiltIn: return std::string(design::builtin_font);
    // Until the font's own name is known, its folder name stands in for it.
    case design::FontRef::Kind::Stitched: return stitch_font_name ? *stitch_font_name : folder_name(ref.name);
    case design::FontRef::Kind::File: return file_stem(ref.name);
  }
  return std::string(design::builtin_font);
}

// Folds case rather than lowercasing, so "Straße" and "STRASSE" both become "strasse". Folded text
// is for matching, not for showing.
std::string lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  // ICU calls do nothing when the status already holds a failure, so it has to start as
  // U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())),
                         sink, nullptr, status);
  // If folding fails the text is searched as it was typed, so matching becomes case-sensitive
  // instead of finding nothing.
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

std::vector<std::size_t> matching_lowered(std::span<const std::string> lowered, std::string_view query,
                                          std::size_t limit) {
  // Only the query is folded here, so the entries must already have been through lower. An empty
  // query is found in every entry and returns the first `limit` indexes.
  const std::string needle = lower(query);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lowered.size() && out.size() < limit; ++i) {
    if (lowered[i].find(needle) != std::string::npos) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> matching_fonts(std::span<const fs::path> fonts, std::string_view query, std::size_t limit) {
  const std::string needle = lower(query);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < fonts.size() && out.size() < limit; ++i) {
    // Folds every path it visits on each call, which matching_lowered avoids. The whole path is
    // searched, so a directory name can match too.
    if (lower(fonts[i].string()).find(needle) != std::string::npos) out.push_back(i);
  }
  return out;
}

void set_system_fonts(App& app, std::vector<fs::path> fonts) {
  app.system_fonts = std::move(fonts);
  app.system_fonts_lowered.clear();
  app.system_fonts_lowered.reserve(app.system_fonts.size());
  // Built from the stored list, as `fonts` has been moved from. Both lists keep the same order and
  // length, so an index from matching_lowered also picks the right entry of system_fonts; replace
  // them only together.
  for (const fs::path& f : app.system_fonts) app.system_fonts_lowered.push_back(lower(f.string()));
}

std::optional<std::string> font_note(const std::optional<std::string>& font, const std::optional<std::string>& font_info) {
  // Information from the font itself wins over the general note. A stitched font without it, such
  // as one still loading, gets no note.
  if (font_info) return font_info;
  if (design::font_reference(font).kind == design::FontRef::Kind::File) {
    return "Outline font, stitched by Tavelo. Check its licence allows embroidery.";
  }
  return std::nullopt;
}

// ---- advice on the cap height ----

bool small_lettering_on(SmallText setting, double height) {
  // Auto switches below 6 mm: 5.9 turns it on, 6.0 doesn't.
  return setting == SmallText::On || (setting == SmallText::Auto && height < 6.0);
}

namespace {

void size_check(SizeAdvice& advice, const lettering::StitchFont& font, double height) {
  // A font's warning and its size note exclude each other; the note is filled in only when the
  // height is no problem.
  if (auto problem = font.size_problem(height)) {
    advice.warning = std::move(*problem);
  } else {
    advice.note = font.size_note();
  }
}

void tall_satin_check(SizeAdvice& advice, double height, Style style) {
  // Exactly 25 mm is still accepted, and a tall fill in another style gets no warning.
  if (height > 25.0 && style == Style::SatinFill) {
    advice.warning = "Satin strokes this tall get long and loose. A tatami fill wears better.";
    advice.button = SizeAdvice::Button::Tatami;
  }
}

}  // namespace

SizeAdvice size_advice(double height, SmallText setting, Style style, const lettering::StitchFont* font) {
  SizeAdvice advice;
  if (small_lettering_on(setting, height)) {
    // Follows the height alone: 2.5 mm gives no underlay, 3.5 mm one light underlay and 5 mm the
    // usual one. For 3.5 mm without a stitch font the note reads "Small lettering is on: lighter
    // spacing, one light underlay, less pull."
    const std::string_view underlay = height < 3.0 ? "no underlay" : height < 4.0 ? "one light underlay" : "its underlay";
    const std::string_view strokes = font != nullptr ? ", strokes under 0.8 mm as runs" : "";
    advice.small_note = fmt::format("Small lettering is on: lighter spacing, {}, less pull{}.", underlay, strokes);
    if (font != nullptr) {
      size_check(advice, *font, height);
    } else {
      tall_satin_check(advice, height, style);
    }
  } else if (font != nullptr) {
    // A stitch font judges its own sizes, so the general limits below apply only when none is
    // given.
    size_check(advice, *font, height);
  } else if (height < 4.0) {
    // On, and Auto below 6 mm, were handled above, so this is reached only when small lettering is
    // switched off.
    advice.warning = "Under 4 mm letters fill in on most fabrics. Use 5 mm or more, or Small lettering.";
  } else if (height < 7.0) {
    // Auto gets here too, from 6 up to 7 mm: at 6.5 mm small lettering is not yet on, and the
    // button offers the small-text style.
    advice.warning = "Small text: use a simple sans font, satin fill around 0.42 mm with a centre underlay, and open "
                     "spacing.";
    advice.button = SizeAdvice::Button::SmallText;
  } else {
    tall_satin_check(advice, height, style);
  }
  return advice;
}

// ---- baseline, letters and personalising ----

design::Baseline switched_baseline(bool arc, double height) {
  // The arc's radius is four times the letter height with a floor: 10 mm letters get 40 mm, while
  // 4 mm letters would get 16 and are raised to 20.
  if (!arc) return design::StraightBaseline{};
  // fmax ignores a height that is not a number, which then gets the 20 mm floor.
  return design::ArcBaseline{std::fmax(4.0 * height, 20.0), false};
}

std::string letters_note(std::size_t adjusted) {
  if (adjusted == 0) return "Pick single letters with the points tool (A) to move, scale or turn them.";
  return fmt::format("{} letter{} adjusted by hand.", adjusted, adjusted == 1 ? "" : "s");
}

// ---- write-back and requests ----

namespace {

// Built-in styles are searched first, so a library style of the same name is never reached. The
// pointer leads into one of the two containers and lasts only as long as that container is
// unchanged.
const production::SavedStyle* find_style(const std::vector<production::SavedStyle>& builtin,
                                         const production::Library& library, std::string_view name) {
  for (const auto& s : builtin) {
    if (s.name == name) return &s;
  }
  for (const auto& s : library.styles) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Between a request and its answer a document may have moved between front and others, or been
// closed, in which case the result is null.
Doc* doc_with_id(App& app, std::uint64_t doc) {
  if (app.front.id == doc) return &app.front;
  for (Doc& d : app.others) {
    if (d.id == doc) return &d;
  }
  return nullptr;
}

}  // namespace

namespace {
namespace lettering_detail {

// Plain == would make a stored NaN differ from itself and turn every comparison into an edit.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool same_bits(const std::optional<double>& a, const std::optional<double>& b) {
  // The presence test comes first, so *b is read only when both hold a value; two empty ones are
  // equal.
  return a.has_value() == b.has_value() && (!a || same_bits(*a, *b));
}

bool same_glyph(const design::GlyphAdjust& a, const design::GlyphAdjust& b) {
  return a.index == b.index && same_bits(a.dx, b.dx) && same_bits(a.dy, b.dy) && same_bits(a.scale, b.scale) &&
         same_bits(a.rotate, b.rotate) && same_bits(a.width, b.width) && same_bits(a.kern, b.kern) &&
         same_bits(a.pull, b.pull);
}

bool same_baseline(const design::Baseline& a, const design::Baseline& b) {
  const auto* arc_a = std::get_if<design::ArcBaseline>(&a);
  const auto* arc_b = std::get_if<design::ArcBaseline>(&b);
  // Unless both are arcs, the kind alone decides. That is enough only while ArcBaseline is the one
  // alternative with values to compare.
  if (arc_a == nullptr || arc_b == nullptr) return a.index() == b.index();
  return same_bits(arc_a->radius, arc_b->radius) && arc_a->inside == arc_b->inside;
}

}  // namespace lettering_detail
}  // namespace

// Decides whether apply_lettering stores an edit, so a field added to Lettering or GlyphAdjust
// must be compared here or in same_glyph, or changes to it alone are dropped. Glyph adjustments
// are compared in order, and lists of different length differ.
bool same_lettering(const design::Lettering& a, const design::Lettering& b) {
  namespace d = lettering_detail;
  return a.text == b.text && d::same_bits(a.origin.x, b.origin.x) && d::same_bits(a.origin.y, b.origin.y) &&
         d::same_bits(a.height, b.height) && d::same_bits(a.letter_spacing, b.letter_spacing) &&
         d::same_bits(a.line_spacing, b.line_spacing) && d::same_bits(a.rotation, b.rotation) && a.font == b.font &&
         a.align == b.align && d::same_baseline(a.baseline, b.baseline) && a.kerning == b.kerning &&
         std::ranges::equal(a.glyphs, b.glyphs, d::same_glyph);
}

void apply_lettering(App& app, ObjectId id, LetteringEdit edit) {
  design::EmbObject* object = app.front.design.get(id);
  // When the object is gone or isn't a text, the whole edit is dropped, its requests included.
  if (object == nullptr) return;
  auto* text = std::get_if<design::Text>(&object->shape);
  if (text == nullptr) return;
  design::Lettering& record = text->lettering();

  // Must run before the record is overwritten, because the per-letter adjustments are moved from
  // their places in the old text to those in the new one. The picked letter is cleared as its
  // position may now belong to another letter.
  if (edit.lettering.text != record.text) {
    if (!edit.lettering.glyphs.empty()) {
      edit.lettering.glyphs = design::remap_glyphs(edit.lettering.glyphs, record.text, edit.lettering.text);
    }
    app.front.picked_letter.reset();
  }
  // This setting lives in the object's parameters rather than in the lettering record, so
  // same_lettering can't see it change.
  if (edit.small_text != object->params.small_text) {
    object->params.small_text = edit.small_text;
    object->invalidate();
    app.mark_changed();
  }
  if (!same_lettering(edit.lettering, record)) {
    record = std::move(edit.lettering);
    object->invalidate();
    app.mark_changed();
  }

  std::optional<std::string_view> preset;
  // When both styles are asked for in one frame, small text wins. The style is applied after the
  // edits above, so it works on the updated object.
  if (edit.small_text_request) {
    preset = small_text_style;
  } else if (edit.tatami_request) {
    preset = tatami_style;
  }
  if (preset) {
    // Kept in a named local because find_style may return a pointer into it.
    const std::vector<production::SavedStyle> builtin = production::builtin_styles();
    if (const production::SavedStyle* style = find_style(builtin, app.library, *preset)) {
      // A style the shape cannot take changes nothing, so nothing is marked.
      if (production::apply_style(*object, *style)) app.mark_changed();
    }
  }
  // Runs after the write-back, so the command finds the text as just edited.
  if (edit.personalize_request) app.command(personalize_command);
  if (edit.font_folder_request) {
    // The answer comes frames later: it finds the object again by its document and id.
    const std::uint64_t doc = app.front.id;
    ask_panel(app, panel::Request{panel::Kind::Folder, {}, {}, {}, std::string(font_folder_title)},
              [doc, id](App& a, Host&, std::optional<std::vector<fs::path>> paths) {
                std::optional<fs::path> folder;
                // A dismissed panel gives no paths; the folder then stays empty and
                // add_font_folder returns without doing anything.
                if (paths && !paths->empty()) folder = paths->front();
                add_font_folder(a, doc, id, folder);
              });
  }
}

void add_font_folder(App& app, std::uint64_t doc, ObjectId id, const std::optional<fs::path>& folder) {
  if (!folder) return;
  std::string path = folder->string();
  // Stored as lossy text the folder would name another path and never load again.
  if (!zorl::core::utf8::valid(path)) {
    app.toast_err("That folder's name isn't valid UTF-8, so Tavelo can't keep it as a font folder.");
    return;
  }
  // Reading the folder is file work, kept off the window's thread.
  font_folders(app).add(std::move(path), doc, id);
  if (app.host != nullptr) app.host->request_repaint();
}

void finish_font_folders(App& app) {
  for (FontFolders::Added& added : font_folders(app).take_added()) {
    // A failed folder reaches neither the library nor the text, and the loop goes on with the next
    // one.
    if (!added.font) {
      app.toast_err(fmt::format("That folder isn't a predigitized font: {}", added.font.error().message));
      continue;
    }
    const std::string& path = added.folder;
    std::optional<std::string> save_error;
    // A folder already in the library isn't listed or saved twice, but the text still receives the
    // font.
    if (std::ranges::find(app.library.stitch_fonts, path) == app.library.stitch_fonts.end()) {
      app.library.stitch_fonts.push_back(path);
      // A failed save doesn't undo the rest: the folder stays listed in memory and the text gets
      // its font. The error is kept and shown at the end in place of the success message.
      if (const Status saved = app.store_library(); !saved) save_error = saved.error().message;
    }
    if (Doc* d = doc_with_id(app, added.doc)) {
      design::EmbObject* object = d->design.get(added.id);
      auto* text = object != nullptr ? std::get_if<design::Text>(&object->shape) : nullptr;
      if (text != nullptr) {
        // The prefix marks the reference as a stitched font, and the rest is the key under which
        // FontFolders holds the folder.
        text->lettering().font = std::string(design::stitched_prefix) + path;
        object->invalidate();
        // The document may no longer be the front one, so its own flags are set instead of calling
        // mark_changed, which takes no document.
        d->history.changed = true;
        d->edited = true;
        d->replan = true;
      }
    }
    // Name and letter count are read before the font is moved away on the way into put.
    const std::string name = added.font->name;
    const std::size_t letters = added.font->len();
    // Stored under the same path the text refers to, so the next font() call finds it loaded
    // instead of reading the folder again.
    font_folders(app).put(path, std::move(*added.font));
    if (save_error) {
      app.toast_err(fmt::format("Couldn't save the library: {}", *save_error));
    } else {
      app.toast(fmt::format("Added {} ({} letter{})", name, letters, letters == 1 ? "" : "s"));
    }
  }
}

// ---- stitch-font folders ----

Result<lettering::StitchFont> load_folder(const fs::path& folder, std::span<const std::string> shipped) {
  Result<lettering::StitchFont> own = lettering::StitchFont::load(folder);
  if (own) return own;
  const std::string name = folder_name(folder.string());
  // Falls back to a shipped folder with the same last component: if "/old/fonts/rose" can't be
  // loaded, "/app/fonts/rose" is tried. This lets a text that names another install path still
  // find its font.
  for (const std::string& s : shipped) {
    // An empty name would match any other path without a last component, and the same path has
    // already failed.
    if (name.empty() || folder_name(s) != name || fs::path(s) == folder) continue;
    if (Result<lettering::StitchFont> found = lettering::StitchFont::load(s)) return found;
  }
  // The error returned is the one for the folder asked for, not for a shipped folder tried after
  // it.
  return own;
}

FontFolders::FontFolders() : FontFolders(Loader(load_folder)) {}
// Every job runs its own copy of the loader, and several may run at once, so any state those
// copies share must allow that.
FontFolders::FontFolders(Loader loader) : loader_(std::move(loader)) {}
FontFolders::FontFolders(FontFolders&&) noexcept = default;
FontFolders& FontFolders::operator=(FontFolders&&) noexcept = default;
// The futures come from std::async, whose destructors block, so destroying this object waits for
// the jobs still running.
FontFolders::~FontFolders() = default;

// Empty means the folder was never asked for, which is different from Loading. Asking here doesn't
// start a load.
std::optional<FontFolders::State> FontFolders::state(std::string_view folder) const {
  const auto it = entries_.find(folder);
  if (it == entries_.end()) return std::nullopt;
  return it->second.state;
}

const lettering::StitchFont* FontFolders::font(std::string_view folder) {
  // Null covers three cases: just started, still loading and failed. A failed folder isn't read
  // again until offer drops its entry. The pointer belongs to the entry, so don't hold it across a
  // put for the same folder.
  auto it = entries_.find(folder);
  if (it == entries_.end()) {
    Entry entry;
    // The job captures copies of the loader, path and shipped list, so it never reads this object
    // from its own thread and `folder` need not outlive the call.
    entry.job = std::async(std::launch::async, [loader = loader_, path = fs::path(std::string(folder)),
                                                shipped = shipped_] { return loader(path, shipped); });
    entries_.emplace(std::string(folder), std::move(entry));
    return nullptr;
  }
  return it->second.state == State::Loaded ? it->second.font.get() : nullptr;
}

std::optional<std::string> FontFolders::error(std::string_view folder) const {
  const auto it = entries_.find(folder);
  if (it == entries_.end() || it->second.state != State::Failed) return std::nullopt;
  return it->second.error;
}

bool FontFolders::poll() {
  bool any = false;
  for (auto& [folder, entry] : entries_) {
    if (entry.state != State::Loading || !entry.job.valid()) continue;
    // A wait of zero seconds only asks whether the job is done, so polling doesn't stall the
    // caller.
    if (entry.job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
    // A future gives its result once and is invalid afterwards; the state leaves Loading in both
    // branches below, so it isn't read again.
    Result<lettering::StitchFont> done = entry.job.get();
    if (done) {
      entry.font = std::make_shared<const lettering::StitchFont>(std::move(*done));
      entry.state = State::Loaded;
    } else {
      entry.error = done.error().message;
      entry.state = State::Failed;
    }
    any = true;
  }
  return any;
}

bool FontFolders::loading() const {
  // A finished job still counts until poll has moved its entry on, or take_added has removed it
  // from the queue.
  return !adding_.empty() ||
         std::ranges::any_of(entries_, [](const auto& e) { return e.second.state == State::Loading; });
}

// Blocks until the running jobs end, then settles the entries through poll. Added folders are
// waited for but stay queued until take_added collects them.
void FontFolders::wait() {
  for (auto& [folder, entry] : entries_) {
    if (entry.state == State::Loading && entry.job.valid()) entry.job.wait();
  }
  for (const Adding& a : adding_) {
    if (a.job.valid()) a.job.wait();
  }
  (void)poll();
}

void FontFolders::add(std::string folder, std::uint64_t doc, ObjectId id) {
  Adding a{std::move(folder), doc, id, {}};
  // The path is read from a.folder because `folder` has been moved from. The empty span turns off
  // the fallback to shipped folders, so an unreadable pick reports its error instead of loading
  // another font of the same name.
  a.job = std::async(std::launch::async,
                     [loader = loader_, path = fs::path(a.folder)] { return loader(path, std::span<const std::string>{}); });
  adding_.push_back(std::move(a));
}

std::vector<FontFolders::Added> FontFolders::take_added() {
  std::vector<Added> out;
  // In the order they were added: the first unfinished one holds back those after it.
  std::size_t done = 0;
  for (; done < adding_.size(); ++done) {
    Adding& a = adding_[done];
    // With the first and third jobs done and the second still running, only the first is returned
    // this time.
    if (a.job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) break;
    out.push_back(Added{std::move(a.folder), a.doc, a.id, a.job.get()});
  }
  adding_.erase(adding_.begin(), adding_.begin() + static_cast<std::ptrdiff_t>(done));
  return out;
}

void FontFolders::offer(std::span<const std::string> folders) {
  // An unchanged list returns here, so failed folders aren't read again on every call.
  if (std::ranges::equal(folders, offered_)) return;
  offered_.assign(folders.begin(), folders.end());
  // Once the list changes, forgetting the failures lets the next font() call try those folders
  // again; loaded and loading entries stay.
  std::erase_if(entries_, [](const auto& e) { return e.second.state == State::Failed; });
}

void FontFolders::put(std::string folder, lettering::StitchFont font) {
  Entry entry;
  entry.state = State::Loaded;
  entry.font = std::make_shared<const lettering::StitchFont>(std::move(font));
  // A job still reading the same folder is waited for by the entry it replaces.
  entries_.insert_or_assign(std::move(folder), std::move(entry));
}

void FontFolders::ship(std::span<const std::string> shipped) {
  // Only loads started later see the new list, as running jobs hold their own copy.
  if (!std::ranges::equal(shipped, shipped_)) shipped_.assign(shipped.begin(), shipped.end());
}

std::vector<std::pair<std::string, std::string>> offered_folders(App& app) {
  std::vector<std::string> folders = app.shipped_fonts;
  folders.insert(folders.end(), app.library.stitch_fonts.begin(), app.library.stitch_fonts.end());
  // ship and offer come before the loop because font() starts the loads: the jobs copy the shipped
  // list, and failures have to be cleared before they can be retried.
  font_folders(app).ship(app.shipped_fonts);
  font_folders(app).offer(folders);
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(folders.size());
  for (std::string& folder : folders) {
    const lettering::StitchFont* font = font_folders(app).font(folder);
    std::string name = font != nullptr ? font->name : folder_name(folder);
    // The folder is moved only now, after it has served for the lookup and the fallback name.
    out.emplace_back(std::move(name), std::move(folder));
  }
  return out;
}

FontFacts font_facts(App& app, const std::optional<std::string>& font) {
  const design::FontRef ref = design::font_reference(font);
  if (ref.kind != design::FontRef::Kind::Stitched) return {};
  if (const lettering::StitchFont* loaded = font_folders(app).font(ref.name)) {
    // Not a conditional expression: its common type would be a temporary string.
    std::string_view licence = loaded->license;
    if (licence.empty()) licence = "no licence given in font.json";
    return {loaded->name, fmt::format("{}: {}", loaded->name, licence)};
  }
  // Checked after font(), which creates a missing entry. While that load runs the result stays
  // empty, so nothing is reported as unreadable too early.
  if (font_folders(app).state(ref.name) == FontFolders::State::Failed) {
    return {std::nullopt, "This predigitized font folder couldn't be read."};
  }
  return {};
}

}  // namespace properties
}  // namespace tavelo::app

namespace tavelo::app {

// The stitch-font folders, kept in the window's slots.
properties::FontFolders& font_folders(App& app) { return app.slots.get<properties::FontFolders>(); }
// Through the const form only state, error and loading can be called; font() needs the other one
// because it may start a load.
const properties::FontFolders& font_folders(const App& app) { return app.slots.get<properties::FontFolders>(); }

}  // namespace tavelo::app
