// What the saved styles card shows and what its requests do: the built-in styles then
// the person's own, those that fit the object, the name box's Save or Overwrite button,
// and the apply step that saves the library. Pure but for the library file, which the
// apply step writes through the function it is given.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/params/params.hpp"
#include "production/library.hpp"
#include "production/presets.hpp"

namespace tavelo::app {
class App;
namespace properties {

// The built-in saved styles followed by the library's, in library order; a position at
// or after `builtin` is one of the person's own.
struct SavedList {
  std::vector<production::SavedStyle> styles;
  std::size_t builtin = 0;
  bool own(std::size_t position) const { return position >= builtin && position < styles.size(); }
};
SavedList saved_list(const production::Library& library);

// The positions of the styles whose stitch type is among `allowed`, in list order.
std::vector<std::size_t> listed_styles(const SavedList& list, std::span<const design::params::Style> allowed);

// The text without Unicode white space at either end (spaces, tabs, line breaks,
// no-break and ideographic spaces ...).
std::string_view trim_name(std::string_view text);

// The button after the name box: enabled when the trimmed name is not empty, reading
// "Overwrite" when one of the person's own styles has exactly that name, else "Save".
struct SaveButton {
  bool enabled = false;
  bool overwrite = false;
  std::string_view label() const { return overwrite ? "Overwrite" : "Save"; }
  friend bool operator==(const SaveButton&, const SaveButton&) = default;
};
SaveButton save_button(const SavedList& list, std::string_view name_text);

// What the card asked for this frame.
struct SavedRequests {
  bool copy = false;
  bool paste = false;
  bool take = false;
  std::optional<production::SavedStyle> apply = {};
  std::optional<std::string> overwrite = {};  // a library style's name
  std::optional<std::string> remove = {};     // a library style's name
  bool save = false;
};

// Writes the library file; the window's is `App::store_library`.
using StoreLibrary = std::function<Status()>;

// Carries out the requests for object `id` of the front design in the card's order:
// copy, paste, take, overwrite, delete, apply, save. A library change that cannot be
// saved stays in memory and is told in one error toast in place of its own; a save
// request empties the name box either way.
void apply_saved(App& app, ObjectId id, const SavedRequests& requests, const StoreLibrary& store);
void apply_saved(App& app, ObjectId id, const SavedRequests& requests);

}  // namespace properties
}  // namespace tavelo::app
