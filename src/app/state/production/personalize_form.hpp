// The personalise sheet as the state decides it: the placeholder the field name makes,
// whether the front design's lettering holds it, how many names the list gives, what the
// footer says while an action is not ready, and the lettering the sheet adds. The
// drawing (app/shell/personalize_sheet) only lays these out; the grid and the files per
// name are the application's own operations.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::design {
struct Design;
}

namespace tavelo::app {

class App;

namespace personalize_form {

inline constexpr std::string_view title = "Personalize";
inline constexpr std::string_view intro =
    "Fills {name} in your lettering from a list: as one grid, or a file per name.";
inline constexpr std::string_view names_label = "Names, one per line";
inline constexpr std::string_view count_info =
    "A grid replaces the design with one grouped copy per name; files keep the design as it is.";
inline constexpr std::string_view grid_label = "Lay out as a grid";

// The field name between braces.
std::string placeholder(std::string_view field);
// Whether a lettering object of the design holds the placeholder in its text.
bool has_field(const design::Design& design, std::string_view placeholder);
// The names the list gives, counted as the grid and the files use them.
std::size_t name_count(std::string_view names);

// What the sheet shows for one frame.
struct View {
  std::string placeholder;
  bool has_field = false;
  std::string missing;    // "No lettering contains {} yet."
  std::string add_label;  // "Add a {} lettering"
  std::size_t names = 0;
  std::string count;                     // "{} name{}."
  bool ready = false;                    // both actions may run
  std::optional<std::string> not_ready;  // why not, the missing field first
  std::string files_label;               // "One {} file per name…" with the chosen file type

  friend bool operator==(const View&, const View&) = default;
};
View view(const App& app);

// "Add a {} lettering": a lettering of the placeholder at the hoop centre in the second
// built-in style and the current thread, selected alone; the design is marked changed.
void add_lettering(App& app);

}  // namespace personalize_form
}  // namespace tavelo::app
