/*
 * Lists built-in and personal styles together, trims and checks the name typed for a new one, and
 * carries out the card's requests against the App. Positions in the combined list aren't positions
 * in the library, so overwrite and delete find their style by name. Each library change is made in
 * memory first, then stored through the given function, and the result decides which toast
 * appears.
 */
#include "app/state/properties/properties_saved.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties_state.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "ops/copy_settings.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::app {
namespace properties {

using design::params::Style;
using production::SavedStyle;

SavedList saved_list(const production::Library& library) {
  SavedList out;
  out.styles = production::builtin_styles();
  // Taken before the library's styles are appended, as this count is the border between the two
  // groups.
  out.builtin = out.styles.size();
  out.styles.insert(out.styles.end(), library.styles.begin(), library.styles.end());
  return out;
}

std::vector<std::size_t> listed_styles(const SavedList& list, std::span<const Style> allowed) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < list.styles.size(); ++i) {
    if (std::ranges::find(allowed, list.styles[i].style) != allowed.end()) out.push_back(i);
  }
  return out;
}

namespace {

// Unicode's White_Space characters.
bool white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The byte where the character before `end` starts: the first byte before it that is
// not a continuation byte.
std::size_t start_before(std::string_view text, std::size_t end) {
  // Needs end above 0, or the subtraction wraps. For the bytes C3 A9 and end 2, the step back over
  // A9 gives 0.
  std::size_t at = end - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::string_view trim_name(std::string_view text) {
  // A white character at `at` answers its length; anything else, ill-formed bytes
  // included, answers 0 and ends the trim.
  const auto white_at = [&](std::size_t at) -> std::size_t {
    const std::size_t n = zorl::core::utf8::sequence_length(text, at);
    if (n == 0) return 0;
    std::size_t pos = at;
    // The view is cut after this character but still starts at the text's beginning, so at stays a
    // valid position in it.
    return white(zorl::core::utf8::next(text.substr(0, at + n), pos)) ? n : 0;
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = white_at(begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t at = start_before(text, end);
    // The character found must reach exactly to end. In the bytes 61 20 80 the search from 3 lands
    // on the space at 1, whose length leads only to 2, so trimming stops and the stray byte is
    // kept.
    if (at < begin || at + white_at(at) != end || white_at(at) == 0) break;
    end = at;
  }
  return text.substr(begin, end - begin);
}

SaveButton save_button(const SavedList& list, std::string_view name_text) {
  const std::string_view name = trim_name(name_text);
  SaveButton out;
  out.enabled = !name.empty();
  // Starting at builtin keeps a name shared with a built-in style from reading as an overwrite.
  for (std::size_t i = list.builtin; i < list.styles.size() && out.enabled; ++i) {
    if (list.styles[i].name == name) out.overwrite = true;
  }
  return out;
}

namespace {

// Saves the library and answers the toast owed: the request's own, or the failure's.
void saved_or_failed(App& app, const StoreLibrary& store, std::string own) {
  if (const Status saved = store(); !saved) {
    app.toast_err(fmt::format("Couldn't save the library: {}", saved.error().message));
  } else {
    app.toast(std::move(own));
  }
}

}  // namespace

// The requests are tested one by one, not as alternatives, so several can be carried out in one
// call. Overwriting and deleting the same name therefore ends with the style deleted.
void apply_saved(App& app, ObjectId id, const SavedRequests& requests, const StoreLibrary& store) {
  if (requests.copy) copy_settings(app);
  if (requests.paste) paste_settings(app);
  if (requests.take) {
    app.taking_settings = true;
    app.toast("Click the object to take settings from. Esc cancels.");
  }
  std::vector<SavedStyle>& styles = app.library.styles;
  if (requests.overwrite) {
    const design::EmbObject* object = app.front.design.get(id);
    const auto it = std::ranges::find(styles, *requests.overwrite, &SavedStyle::name);
    // If the object or the named style is gone, nothing is changed, stored or told.
    if (object != nullptr && it != styles.end()) {
      it->style = object->style;
      it->params = object->params;
      saved_or_failed(app, store, fmt::format("Overwrote “{}” with these settings", *requests.overwrite));
    }
  }
  if (requests.remove) {
    const std::string name = *requests.remove;
    // Removes every library style with this name, and stores the library only if at least one
    // went.
    if (std::erase_if(styles, [&](const SavedStyle& s) { return s.name == name; }) > 0) {
      saved_or_failed(app, store, fmt::format("Deleted “{}”", name));
    }
  }
  if (requests.apply) {
    design::EmbObject* object = app.front.design.get(id);
    // The document is marked changed only when the style was applied; a refusal passes without a
    // toast.
    if (object != nullptr && production::apply_style(*object, *requests.apply)) {
      app.mark_changed();
      app.toast(fmt::format("Applied {}", requests.apply->name));
    }
  }
  if (requests.save) {
    // Copied into a string because trim_name returns a view into the text it was given, and the
    // name box is cleared below.
    const std::string name(trim_name(properties_state(app).new_style_name));
    const design::EmbObject* object = app.front.design.get(id);
    if (!name.empty() && object != nullptr) {
      // Erasing first keeps a personal name from appearing twice. A style saved again under its
      // old name moves to the end of the library.
      std::erase_if(styles, [&](const SavedStyle& s) { return s.name == name; });
      styles.push_back(SavedStyle{name, object->style, object->params});
      saved_or_failed(app, store, fmt::format("Saved style “{}”", name));
    }
    properties_state(app).new_style_name.clear();
  }
}

void apply_saved(App& app, ObjectId id, const SavedRequests& requests) {
  // The function is called only while apply_saved runs, so holding app by reference is enough.
  apply_saved(app, id, requests, [&app] { return app.store_library(); });
}

}  // namespace properties

}  // namespace tavelo::app
