// Opening design files into tabs, saving the front document, and the recent-files list.
#include <algorithm>
#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/discard.hpp"
#include "app/state/documents/files.hpp"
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

void open_project(App& app, const std::filesystem::path& path, Host& window) {
  if (const auto shown = tab_with_file(app, path)) {
    // Not read again, so unsaved changes in that tab are kept.
    switch_tab(app, *shown, window);
    app.toast(fmt::format("{} is already open", app.front.file_name()));
    return;
  }
  if (open_in_background(app, path, window, false)) return;
  auto loaded = project::load(path);
  if (!loaded) {
    app.toast_err(fmt::format("Couldn't open the design: {}", loaded.error().message));
    return;
  }
  note_recent(app, path);
  app.show_in_tab(std::move(loaded->design), path, window);
  app.toast(opened_text(app.document_title(), loaded->upgraded, loaded->format));
  app.note_missing_fonts();
}

std::string opened_text(std::string_view title, bool upgraded, std::uint32_t format) {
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

void open_project_dialog(App& app, Host&) {
  pick_file(app, [](App& state, Host& window, std::optional<std::filesystem::path> path) {
    if (path) open_project(state, *path, window);
  });
}

std::string proposed_stem(const App& app) {
  return discard::proposed_stem(app.front.design.name, app.front.design.backdrop ? app.front.design.backdrop->path : "");
}

void save_project(App& app, bool save_as) {
  if (app.front.opening) {
    // Its tab holds nothing yet: saving would write an empty design over the file.
    app.toast_err(fmt::format("{} is still opening: save it once it is open", app.front.file_name()));
    return;
  }
  if (!save_as && app.front.path) {
    save_project_to(app, std::filesystem::path(*app.front.path));
    return;
  }
  // The panel answers on a later frame, when another tab may be in front: the answer
  // saves the document that asked, brought back to the front, or nothing once it closed.
  const std::uint64_t asking = app.front.id;
  save_file(app, "Tavelo design", "tavel", proposed_stem(app) + ".tavel",
            [asking](App& state, Host& window, std::optional<std::filesystem::path> path) {
              if (!path) return;
              const auto position = state.position_of(asking);
              if (!position) return;
              switch_tab(state, *position, window);
              save_project_to(state, *path);
            });
}

void save_project_to(App& app, const std::filesystem::path& path) {
  Doc& front = app.front;
  // Saving over the file another tab shows would leave that tab marked saved with its
  // design no longer on the disk: closing it then loses the design without a question.
  if (const auto open = tab_with_file(app, path); open && app.doc_at(*open)->id != front.id) {
    app.toast_err(fmt::format("Couldn't save: {} is open in another tab; close that tab or choose another name",
                              app.doc_at(*open)->file_name()));
    return;
  }
  std::uint32_t& revision = front.design.info.revision;
  ++revision;
  // A design still under the name its tab was given takes the name of the file it is
  // saved as, which the machine file's label, the worksheet and the Name field then show.
  std::string name_before = front.design.name;
  const std::string stem = zorl::core::utf8::lossy(path.stem().string());
  if (discard::placeholder(front.design.name) && !stem.empty()) front.design.name = stem;
  const std::string_view version = app.product != nullptr ? app.product->version : std::string_view{};
  const Status written = project::save(front.design, path, version);
  if (!written) {
    // The design stays as it was, so the next successful save takes the next number.
    --revision;
    front.design.name = std::move(name_before);
    app.toast_err(fmt::format("Couldn't save: {}", written.error().message));
    return;
  }
  note_recent(app, path);
  front.path = path;
  // The count put up and the name taken are no edits to undo: undo past a later edit
  // comes back to the design as the file holds it.
  front.history.rebase(front.design);
  front.mark_saved();
  if (!app.headless && app.data_dir) project::clear_recovery(*app.data_dir, front.recovery_tag(app.session_id));
  app.toast(fmt::format("Saved {} (revision {})", app.document_title(), revision));
}

void note_recent(App& app, const std::filesystem::path& path) {
  std::string text = files_detail::path_text(path);
  auto& recent = app.library.recent;
  std::erase(recent, text);
  recent.insert(recent.begin(), std::move(text));
  if (recent.size() > files_detail::recent_limit) recent.resize(files_detail::recent_limit);
  // The list in memory is what counts; a library that cannot be written says nothing here.
  (void)app.store_library();
}

void clear_recent(App& app) {
  app.library.recent.clear();
  (void)app.store_library();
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
