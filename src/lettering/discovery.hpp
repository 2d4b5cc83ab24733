// Where fonts are found: the outline font files installed on the computer and the
// stitch-font folders shipped beside the program. Nothing here reports an error: a
// folder that is missing or unreadable contributes nothing. Also the filling of named
// fields in lettering text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelo::lettering {

// HOME, or USERPROFILE when HOME is not set; nothing when neither is.
std::optional<std::filesystem::path> home_folder();
// The folders searched for installed fonts, in order: five fixed ones, then four under
// the home folder when there is one.
std::vector<std::filesystem::path> font_folders(const std::optional<std::filesystem::path>& home);
// Adds the .ttf and .otf files under `folder` to `found`, entering subfolders while
// `depth` is at most 3.
void walk(const std::filesystem::path& folder, std::size_t depth, std::vector<std::filesystem::path>& found);
// The font files under the folders, sorted by lower-cased file name, repeats removed.
std::vector<std::filesystem::path> system_fonts(std::span<const std::filesystem::path> folders);
// The installed fonts in the folders of `home_folder()`.
std::vector<std::filesystem::path> system_fonts();

// The roots searched for shipped stitch fonts, in order: ../Resources/stitch_fonts and
// stitch_fonts beside the executable `exe`, then the source tree's folder when the
// build keeps it.
std::vector<std::filesystem::path> bundled_roots(const std::optional<std::filesystem::path>& exe);
// The running executable's path, when it can be found.
std::optional<std::filesystem::path> executable_path();
// The stitch-font folders (folders holding a font.json) of the first root that has
// any, sorted, made canonical where possible.
std::vector<std::filesystem::path> bundled_fonts(std::span<const std::filesystem::path> roots);
// The shipped stitch fonts beside this executable.
std::vector<std::filesystem::path> bundled_fonts();

// Replaces every "{key}" by its value, one field after another in the order given, so
// a value may hold a later field's placeholder.
std::string fill_fields(std::string_view text, std::span<const std::pair<std::string, std::string>> fields);

}  // namespace tavelo::lettering
