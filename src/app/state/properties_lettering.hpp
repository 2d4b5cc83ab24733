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
// ASCII letters lowered, every other byte kept: a UTF-8 text stays UTF-8.
std::string lower(std::string_view text);
// The positions of the installed fonts whose path text, lowered, holds the lowered query
// (an empty query matches every font), in their order, at most `limit` of them.
std::vector<std::size_t> matching_fonts(std::span<const std::filesystem::path> fonts, std::string_view query,
                                        std::size_t limit = max_font_rows);
// The same over path texts lowered beforehand, which a frame with many fonts reuses.
std::vector<std::size_t> matching_lowered(std::span<const std::string> lowered, std::string_view query,
                                          std::size_t limit = max_font_rows);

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

// Writes the card's copies back to the text object `id` of the front design and carries
// out its requests, in the order the card's caller owes them: the adjustments follow a
// changed text, the small-text setting and the lettering record are written when they
// differ (each dropping the cached stitches and marking the document), then a preset
// style, the personalise command and the folder request.
void apply_lettering(App& app, ObjectId id, LetteringEdit edit);

// The folder panel's answer for the text object `id` of document `doc`: a folder is
// loaded as a stitch font; on success it joins the library's folders (saved), the
// object takes it as its font and a toast counts its letters; otherwise an error toast
// says why. A cancel does nothing.
void add_font_folder(App& app, std::uint64_t doc, ObjectId id, const std::optional<std::filesystem::path>& folder);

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
  bool loading() const;
  // Waits for every running job and takes it (tests and benchmarks).
  void wait();
  // The folders offered this frame; when they differ from the last list, failed
  // folders are forgotten so that they are tried again.
  void offer(std::span<const std::string> folders);
  // A font loaded elsewhere (the folder panel's answer), kept as if loaded here.
  void put(std::string folder, lettering::StitchFont font);
  // The shipped folders later jobs fall back on.
  void ship(std::span<const std::string> shipped);

 private:
  struct Entry {
    State state = State::Loading;
    std::shared_ptr<const lettering::StitchFont> font;
    std::string error;
    std::future<Result<lettering::StitchFont>> job;
  };
  Loader loader_;
  std::map<std::string, Entry, std::less<>> entries_;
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
}  // namespace tavelo::app
