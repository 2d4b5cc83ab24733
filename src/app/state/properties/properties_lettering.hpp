// What the lettering card shows and asks for: the font row's face and popup list, the
// font note, the advice on the cap height, the baseline switch, the letters note, and
// the requests its caller carries out. Stitch-font folders are read off the window's
// thread by `FontFolders`, which the frame polls; everything else here is pure.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/lettering.hpp"
#include "design/params/params.hpp"
#include "lettering/font.hpp"

namespace tavelo::app {
class App;
namespace properties {

// ---- the font row ----

// No more installed fonts than this are listed in the popup, however many match.
inline constexpr std::size_t max_font_rows = 400;

// The last component of a folder's path text, empty when it has none ("/" or "").
std::string folder_name(std::string_view folder);
// The file name of a path text without its extension.
std::string file_stem(std::string_view path);
// The closed face of the font row: "Built-in Sans" for the built-in font (also when the
// text names it), a stitch font's own name when it loaded, else its folder's name, and
// an outline font file's name without its extension.
std::string font_face(const std::optional<std::string>& font, const std::optional<std::string>& stitch_font_name);
// The text under Unicode's full case folding ("É" and "é" alike, "ß" as "ss"), the same
// in every locale; bytes that are not UTF-8 are kept as they are.
std::string lower(std::string_view text);
// The positions of the installed fonts whose path text, lowered, holds the lowered query
// (an empty query matches every font), in their order, at most `limit` of them.
std::vector<std::size_t> matching_fonts(std::span<const std::filesystem::path> fonts, std::string_view query,
                                        std::size_t limit = max_font_rows);
// The same over path texts lowered beforehand, which a frame with many fonts reuses.
std::vector<std::size_t> matching_lowered(std::span<const std::string> lowered, std::string_view query,
                                          std::size_t limit = max_font_rows);
// The installed outline fonts the popup lists, with their path texts lowered once here
// so that a keystroke in the search lowers only the query.
void set_system_fonts(App& app, std::vector<std::filesystem::path> fonts);

// The faint line under the font row: the caller's line about a stitch font when there
// is one, else the outline-font reminder for a font file, else nothing.
std::optional<std::string> font_note(const std::optional<std::string>& font, const std::optional<std::string>& font_info);

// What the card knows of the lettering's stitch font: its own name once it loaded and
// the line about it (its licence, or that the folder could not be read).
struct FontFacts {
  std::optional<std::string> name;
  std::optional<std::string> info;
  friend bool operator==(const FontFacts&, const FontFacts&) = default;
};

// ---- advice on the cap height ----

struct SizeAdvice {
  enum class Button : std::uint8_t { None, SmallText, Tatami };
  std::optional<std::string> small_note;  // faint: what small lettering does at this height
  std::optional<std::string> warning;     // a warning line
  std::optional<std::string> note;        // faint: the stitch font's own size note
  Button button = Button::None;           // the button after the warning
  friend bool operator==(const SizeAdvice&, const SizeAdvice&) = default;
};
// Small lettering is on for `On`, and for `Auto` under 6 mm.
bool small_lettering_on(design::params::SmallText setting, double height);
// The advice for a cap height `height` mm, the small-text setting, the object's style and
// the lettering's stitch font (none for an outline font or a folder that did not load).
SizeAdvice size_advice(double height, design::params::SmallText setting, design::params::Style style,
                       const lettering::StitchFont* font);

// ---- baseline, letters and personalising ----

// The baseline after the person picks Straight (false) or Arc (true): an arc starts over
// the top with a radius of four cap heights, never under 20 mm.
design::Baseline switched_baseline(bool arc, double height);
// The note about the per-letter adjustments: "Pick single letters ..." for none, else
// "{n} letter(s) adjusted by hand.".
std::string letters_note(std::size_t adjusted);
// The placeholder "Insert {name} field" appends to the end of the text.
inline constexpr std::string_view name_field = "{name}";
// The command "Personalize…" runs.
inline constexpr std::string_view personalize_command = "design.personalize";

// ---- the card's copies and requests ----

// The working copies the card edits and the requests it raises in one frame.
struct LetteringEdit {
  design::Lettering lettering;
  design::params::SmallText small_text = design::params::SmallText::Off;
  bool font_folder_request = false;
  bool small_text_request = false;
  bool tatami_request = false;
  bool personalize_request = false;
};

// The saved style each preset button applies.
inline constexpr std::string_view small_text_style = "Small text satin (4–7 mm)";
inline constexpr std::string_view tatami_style = "Light tatami";

// Two lettering records hold the same settings; numbers compare bit for bit, so a
// stored NaN equals itself and a card drawn over it counts no edit every frame.
bool same_lettering(const design::Lettering& a, const design::Lettering& b);

// Writes the card's copies back to the text object `id` of the front design and carries
// out its requests, in the order the card's caller owes them: the adjustments follow a
// changed text, the small-text setting and the lettering record are written when they
// differ bit for bit (each dropping the cached stitches and marking the document), then a preset
// style, the personalise command and the folder request.
void apply_lettering(App& app, ObjectId id, LetteringEdit edit);

// The panel's title when it asks for a stitch-font folder.
inline constexpr std::string_view font_folder_title = "Folder with letter files named U+0041.dst and a font.json";

// The folder panel's answer for the text object `id` of document `doc`: a folder whose
// name is text starts reading it as a stitch font on a job of `App::font_folders`,
// which `finish_font_folders` completes; a name that is not UTF-8 is refused with an
// error toast. A cancel does nothing.
void add_font_folder(App& app, std::uint64_t doc, ObjectId id, const std::optional<std::filesystem::path>& folder);
// Completes the added folders whose reading ended. A stitch font joins the library's
// folders (saved), becomes the font of the object found again by document and id, when
// it is still a text, and a toast counts its letters; otherwise an error toast says why.
void finish_font_folders(App& app);

// ---- stitch-font folders, loaded off the window's thread ----

// The stitch-font folders read on worker threads, one job a folder, polled by the frame:
// a lookup of a folder never seen starts its job and answers nothing until a later poll
// has taken the result. A failed folder is not tried again until the folder list offered
// changes. Letting go of the cache waits for the jobs still running.
class FontFolders {
 public:
  // Reads one folder, given the shipped folders of the moment.
  using Loader =
      std::function<Result<lettering::StitchFont>(const std::filesystem::path&, std::span<const std::string>)>;

  // `load_folder`: the folder, then the shipped folder of the same name.
  FontFolders();
  explicit FontFolders(Loader loader);
  FontFolders(FontFolders&&) noexcept;
  FontFolders& operator=(FontFolders&&) noexcept;
  ~FontFolders();

  enum class State : std::uint8_t { Loading, Loaded, Failed };
  // The folder's state; none when it was never asked for.
  std::optional<State> state(std::string_view folder) const;
  // The folder's font once loaded; none while loading or failed. Starts the job of a
  // folder never asked for.
  const lettering::StitchFont* font(std::string_view folder);
  // The message of a failed folder.
  std::optional<std::string> error(std::string_view folder) const;
  // Takes the finished jobs; true when any finished.
  bool poll();
  // Any folder, looked up or added, is still being read.
  bool loading() const;
  // Waits for every running job and takes the looked-up folders' (tests and benchmarks);
  // the added folders wait for `take_added`.
  void wait();
  // The folders offered this frame; when they differ from the last list, failed
  // folders are forgotten so that they are tried again.
  void offer(std::span<const std::string> folders);
  // A font loaded elsewhere (the folder panel's answer), kept as if loaded here.
  void put(std::string folder, lettering::StitchFont font);
  // The shipped folders later jobs fall back on.
  void ship(std::span<const std::string> shipped);

  // A folder the person picked for the text object `id` of document `doc`, read on a
  // job of its own from that folder alone (no shipped folder stands in for it).
  void add(std::string folder, std::uint64_t doc, ObjectId id);
  struct Added {
    std::string folder;
    std::uint64_t doc = 0;
    ObjectId id;
    Result<lettering::StitchFont> font;
  };
  // The added folders whose reading ended, in the order they were added; taken once.
  std::vector<Added> take_added();

 private:
  struct Entry {
    State state = State::Loading;
    std::shared_ptr<const lettering::StitchFont> font;
    std::string error;
    std::future<Result<lettering::StitchFont>> job;
  };
  struct Adding {
    std::string folder;
    std::uint64_t doc = 0;
    ObjectId id;
    std::future<Result<lettering::StitchFont>> job;
  };
  Loader loader_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<Adding> adding_;
  std::vector<std::string> offered_;
  std::vector<std::string> shipped_;
};

// The loader the window uses: the folder itself, else the shipped folder whose last
// component is the same (as the layout's font cache finds them).
Result<lettering::StitchFont> load_folder(const std::filesystem::path& folder,
                                          std::span<const std::string> shipped);

// The stitch-font folders the popup offers: the shipped ones, then the library's, each
// with the name of its loaded font or, until it loads or when it cannot, its folder's name.
std::vector<std::pair<std::string, std::string>> offered_folders(App& app);
// The facts of the lettering's font (a stitch font's name and line); none of either for
// an outline or the built-in font, and none while its folder loads.
FontFacts font_facts(App& app, const std::optional<std::string>& font);

}  // namespace properties

// The stitch-font folders of the window, kept in its slots; read on worker threads.
properties::FontFolders& font_folders(App& app);
const properties::FontFolders& font_folders(const App& app);

}  // namespace tavelo::app
