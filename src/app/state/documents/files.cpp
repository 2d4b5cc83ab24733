// Opening design files into tabs, saving the front document, and the recent-files list.
#include <algorithm>
#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/discard.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/tabs.hpp"
#include "lettering/lettering.hpp"
#include "project/project.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {

namespace {
namespace files_detail {

constexpr std::size_t recent_limit = 10;

std::string path_text(const std::filesystem::path& path) { return zorl::core::utf8::lossy(path.string()); }

}  // namespace files_detail
}  // namespace

void App::open_project(const std::filesystem::path& path, Host& window) {
  if (const auto shown = tab_with_file(*this, path)) {
    // Not read again, so unsaved changes in that tab are kept.
    switch_tab(*this, *shown, window);
    toast(fmt::format("{} is already open", front.file_name()));
    return;
  }
  if (open_in_background(path, window, false)) return;
  auto loaded = project::load(path);
  if (!loaded) {
    toast_err(fmt::format("Couldn't open the design: {}", loaded.error().message));
    return;
  }
  note_recent(path);
  show_in_tab(std::move(loaded->design), path, window);
  toast(opened_text(document_title(), loaded->upgraded, loaded->format));
  note_missing_fonts();
}

std::string App::opened_text(std::string_view title, bool upgraded, std::uint32_t format) {
  if (upgraded) return fmt::format("Opened {} (upgraded from format {}; saving keeps the new format)", title, format);
  return fmt::format("Opened {}", title);
}

void App::note_missing_fonts() {
  if (!fonts) fonts = std::make_unique<lettering::FontCache>();
  for (const design::EmbObject& object : front.design.objects) {
    const auto* text = std::get_if<design::Text>(&object.shape);
    if (text == nullptr || !text->lettering().font) continue;
    const std::string& font = *text->lettering().font;
    if (std::find(fonts_noted.begin(), fonts_noted.end(), font) != fonts_noted.end()) continue;
    const bool stitched = font.starts_with(design::stitched_prefix);
    const bool found = stitched ? fonts->stitch_font(std::string_view(font).substr(design::stitched_prefix.size())) != nullptr
                                : fonts->bytes(font).has_value();
    if (found) continue;
    fonts_noted.push_back(font);
    // The stored text stays as it is, so the file keeps its form; the person sees the
    // font's own name, whichever system's separators the path was written with.
    std::string_view name = stitched ? std::string_view(font).substr(design::stitched_prefix.size()) : font;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.remove_suffix(1);
    if (const std::size_t cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
    toast(stitched ? fmt::format("Couldn't find the stitch font {} on this computer: its lettering keeps its text "
                                 "and settings but shows no letters until the font is there.",
                                 zorl::core::utf8::lossy(name))
                   : fmt::format("Couldn't find the font {} on this computer: its lettering keeps its text and "
                                 "settings and shows in Built-in Sans until the font is installed.",
                                 zorl::core::utf8::lossy(name)));
  }
}

void App::open_project_dialog(Host&) {
  pick_file(*this, [](App& app, Host& window, std::optional<std::filesystem::path> path) {
    if (path) app.open_project(*path, window);
  });
}

std::string App::proposed_stem() const {
  return discard::proposed_stem(front.design.name, front.design.backdrop ? front.design.backdrop->path : "");
}

void App::save_project(bool save_as) {
  if (front.opening) {
    // Its tab holds nothing yet: saving would write an empty design over the file.
    toast_err(fmt::format("{} is still opening: save it once it is open", front.file_name()));
    return;
  }
  if (!save_as && front.path) {
    save_project_to(std::filesystem::path(*front.path));
    return;
  }
  // The panel answers on a later frame, when another tab may be in front: the answer
  // saves the document that asked, brought back to the front, or nothing once it closed.
  const std::uint64_t asking = front.id;
  save_file(*this, "Tavelo design", "tavel", proposed_stem() + ".tavel",
            [asking](App& app, Host& window, std::optional<std::filesystem::path> path) {
              if (!path) return;
              const auto position = app.position_of(asking);
              if (!position) return;
              switch_tab(app, *position, window);
              app.save_project_to(*path);
            });
}

void App::save_project_to(const std::filesystem::path& path) {
  std::uint32_t& revision = front.design.info.revision;
  ++revision;
  const std::string_view version = product != nullptr ? product->version : std::string_view{};
  const Status written = project::save(front.design, path, version);
  if (!written) {
    // The design stays as it was, so the next successful save takes the next number.
    --revision;
    toast_err(fmt::format("Couldn't save: {}", written.error().message));
    return;
  }
  note_recent(path);
  front.path = path;
  front.edited = false;
  if (!headless && data_dir) project::clear_recovery(*data_dir, front.recovery_tag(session_id));
  toast(fmt::format("Saved {} (revision {})", document_title(), revision));
}

void App::note_recent(const std::filesystem::path& path) {
  std::string text = files_detail::path_text(path);
  auto& recent = library.recent;
  std::erase(recent, text);
  recent.insert(recent.begin(), std::move(text));
  if (recent.size() > files_detail::recent_limit) recent.resize(files_detail::recent_limit);
  // The list in memory is what counts; a library that cannot be written says nothing here.
  (void)store_library();
}

void App::clear_recent() {
  library.recent.clear();
  (void)store_library();
}

Status App::store_library() const {
  if (product == nullptr) return {};
  return library.save(*product);
}

namespace menu {

std::string recent_label(std::string_view path) {
  const std::string name = zorl::core::utf8::lossy(std::filesystem::path(path).filename().string());
  return name.empty() ? std::string(path) : name;
}

}  // namespace menu

}  // namespace tavelo::app
