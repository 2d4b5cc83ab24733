#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/auto/auto.hpp"
#include "app/auto/part_card.hpp"
#include "app/panels/panels.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/auto/auto_parts.hpp"
#include "app/state/auto/auto_state.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app {
namespace auto_ {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;

namespace {
namespace column_detail {

constexpr std::string_view preview_texture_name = "auto-preview";
constexpr std::string_view subject_texture_name = "auto-subject";
constexpr std::string_view no_artwork = "No artwork yet";
constexpr std::string_view panel_name = "Preview. Click a part to choose how it's sewn.";
constexpr std::string_view updating = "Updating\u2026";
constexpr std::string_view choose_artwork = "\uE2CA  Choose artwork\u2026";
constexpr std::string_view choose_other = "\uE2CA  Choose different artwork\u2026";
// The Stitches view's artwork under the stitches: white at about 27 % (premultiplied).
constexpr gui::Color dimmed{70, 70, 70, 70};

gui::Rect to_gui(const Rect& r) { return {{r.min_x, r.min_y}, {r.max_x, r.max_y}}; }
Rect from_gui(const gui::Rect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }
Rgb straight(gui::Color premultiplied) {
  const gui::Color c = kit::opaque_of(premultiplied);
  return {c.r, c.g, c.b};
}

// Uploads a picture under `name`, smaller when the renderer refuses its size; 0 when it
// has no pixels or is refused even at one pixel.
TextureId upload(Host& host, std::string_view name, TextureImage picture) {
  if (picture.width == 0 || picture.height == 0) return 0;
  image::RgbaImage pixels{picture.width, picture.height, std::move(picture.rgba)};
  return upload_for_display(pixels, [&](const TextureImage& shown) { return host.load_texture(name, shown); }).value_or(0);
}

// The Stitches or Parts picture for the preview, view and picked point in force, made
// again only when one of them changed.
TextureId preview_texture(Host& host, AutoState& s, Rgb accent) {
  const Preview& p = *s.preview;
  if (s.preview_texture && s.preview_texture->generation == p.generation && s.preview_texture->view == s.view &&
      s.preview_texture->picked == s.picked) {
    return s.preview_texture->texture;
  }
  // The old picture goes first: the host's store keeps textures by name. The store itself
  // keeps a freed texture until the frame that drew it has been rendered.
  s.free_preview_texture(&host);
  // Kept even when refused, so that a refused picture is not rebuilt every frame.
  s.preview_texture = PreviewTexture{upload(host, preview_texture_name, preview_pixels(p, s.view, s.picked, accent)),
                                     p.generation, s.view, s.picked};
  return s.preview_texture->texture;
}

// The Artwork view's veil outside the subject, for the shown preview's generation (0
// without one); none while the subject job has no result or the veil needs what is missing.
TextureId subject_dim_texture(const App& app, Host& host, AutoState& s) {
  const std::uint64_t key = s.preview ? s.preview->generation : 0;
  if (s.subject_texture && s.subject_texture->key == key) return s.subject_texture->texture;
  s.free_subject_texture(&host);
  const autodigitize::Subject* subject = s.subject_job.done();
  if (subject == nullptr) return 0;
  const image::GreyImage* mask = subject->mask ? subject->mask.get() : nullptr;
  auto veil = subject_veil(app.auto_settings.preset, app.front.design.fabric, mask, s.preview ? &*s.preview : nullptr);
  if (!veil) return 0;
  s.subject_texture = SubjectTexture{upload(host, subject_texture_name, std::move(*veil)), key};
  return s.subject_texture->texture;
}

std::shared_ptr<const gui::Galley> galley(gui::Region& ui, std::string_view text, float size) {
  gui::TextFormat format;
  format.font = {size, ui.style().font(gui::TextStyle::Body).family};
  return gui::layout(ui.ctx(), text, format);
}

void no_artwork_state(gui::Region& ui, App& app, const gui::Response& panel) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const auto text = galley(ui, no_artwork, 12.5f);
  const gui::Vec2 c = gui::centre_of(panel.rect);
  ui.painter().text({c.x - text->size().x / 2, c.y - text->size().y / 2}, text, t.form_dim);
  zui::widgets::name(ui, panel, gui::Role::Label, std::nullopt, no_artwork);
  if (zui::widgets::secondary_button(ui, choose_artwork).clicked) pick_artwork(app);
}

// The three views on the image rectangle.
void draw_view(gui::Region& ui, App& app, AutoState& s, const gui::Rect& image, Rgb accent) {
  const gui::Painter& painter = ui.painter();
  const gui::Rect whole{{0, 0}, {1, 1}};
  const gui::TextureHandle artwork{*app.front.artwork_texture};
  Host* host = app.host;
  if (s.view == View::Artwork) {
    painter.image(artwork, image, whole, zorl::theme::white);
    if (s.subject_on && host != nullptr) {
      if (const TextureId veil = subject_dim_texture(app, *host, s); veil != 0) {
        painter.image(gui::TextureHandle{veil}, image, whole, zorl::theme::white);
      }
    }
    return;
  }
  if (s.view == View::Stitches) painter.image(artwork, image, whole, dimmed);
  if (!s.preview || host == nullptr) return;
  const TextureId shown = preview_texture(*host, s, accent);
  if (shown == 0) return;
  gui::Rect at = image;
  if (s.view == View::Stitches) {
    // A grid wider or taller than the picture's cap left the picture its top-left part.
    const GridSize picture{s.preview->image.width, s.preview->image.height};
    at = to_gui(picture_rect(from_gui(image), picture, grid_size(*s.preview)));
  }
  painter.image(gui::TextureHandle{shown}, at, whole, zorl::theme::white);
}

void file_name(gui::Region& ui, const std::string& path) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const std::string name = zorl::core::utf8::lossy(std::filesystem::path(path).filename().string());
  const gui::Response r = kit::text_label(ui, name, {11.0f, ui.style().font(gui::TextStyle::Body).family}, t.form_dim,
                                          kit::Lines::Cut);
  (void)zui::container::backing_on_hover_text(ui, r, path);
}

}  // namespace column_detail
}  // namespace

void auto_preview_column(gui::Region& ui, App& app) {
  namespace cd = column_detail;
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  AutoState& s = app.front.auto_state();
  const Rgb accent = cd::straight(t.accent);

  const gui::Response panel = ui.allocate({panel_width, panel_height}, gui::Sense::clicks());
  const Rgb fabric = app.front.design.fabric;
  ui.painter().rect_filled(panel.rect, gui::CornerRadii::same(10.0f), gui::Color{fabric.r, fabric.g, fabric.b, 255});
  if (!app.front.artwork_texture) {
    cd::no_artwork_state(ui, app, panel);
    return;
  }

  // The texture shows the decoded pixels, perhaps halved: the same shape either way.
  const auto [w, h] = app.front.artwork ? std::pair{static_cast<float>(app.front.artwork->width()),
                                                    static_cast<float>(app.front.artwork->height())}
                                        : std::pair{1.0f, 1.0f};
  const Fit fit = fit_artwork(w, h);
  const gui::Vec2 c = gui::centre_of(panel.rect);
  const gui::Rect image{{c.x - fit.width / 2, c.y - fit.height / 2}, {c.x + fit.width / 2, c.y + fit.height / 2}};
  cd::draw_view(ui, app, s, image, accent);

  if (app.front.artwork && !s.current()) {
    const auto text = cd::galley(ui, cd::updating, 11.0f);
    const gui::Vec2 corner{panel.rect.max.x - 10.0f, panel.rect.max.y - 10.0f};
    const gui::Vec2 at{corner.x - text->size().x, corner.y - text->size().y};
    ui.painter().text(at, text, t.form_dim);
    // A polite live label, so screen readers, agents and scripts learn that the picture is
    // being made again, and when it is done.
    if (ui.ctx().accessibility()) {
      gui::AccessNode& node = ui.ctx().publish_node(panel.id.with("updating"), gui::Role::Label);
      node.label = std::string(cd::updating);
      node.live = gui::Live::Polite;
      node.bounds = gui::Rect{at, {corner.x, corner.y}};
    }
  }
  zui::widgets::name(ui, panel, gui::Role::Label, std::nullopt, cd::panel_name);

  if (panel.clicked && s.preview) {
    if (const auto pointer = ui.ctx().pointer_pos()) {
      if (const auto change = click_pick(*s.preview, s.view, cd::from_gui(image), pointer->x, pointer->y)) {
        s.picked = change->picked;
        // Drawn again next frame with the new outline.
        s.free_preview_texture(app.host);
      }
    }
  }
  if (panel.has_focus) {
    ui.painter().rect_stroke(gui::expanded(panel.rect, 2.0f), gui::CornerRadii::same(12.0f), {2.0f, t.accent},
                             gui::StrokeKind::Middle);
  }

  zui::sections::add_space(ui, 8.0f);
  (void)zui::widgets::segmented<View>(
      ui, "Preview", s.view, {{View::Stitches, "Stitches"}, {View::Parts, "Parts"}, {View::Artwork, "Artwork"}});

  if (s.current()) {
    const Preview& p = *s.preview;
    (void)zui::widgets::faint(
        ui, statistics_line(p.result.objects, p.colours, panels::format_thousands(p.stitches), p.trims));
  }
  zui::sections::add_space(ui, 6.0f);

  if (s.preview && !s.preview->analysis.regions.empty()) {
    const Preview& p = *s.preview;
    const std::vector<std::size_t> order = part_order(p.analysis);
    const std::optional<std::size_t> picked = s.picked ? region_at(p, *s.picked) : std::nullopt;
    CardReport report;
    kit::filled_row(ui, t.nav_field, std::nullopt, 8.0f, 10.0f,
                    [&](gui::Region& inner) { report = part_card(inner, p, order, picked); });
    if (report.stepped && *report.stepped < p.analysis.regions.size()) {
      s.picked = p.analysis.regions[*report.stepped].centre;
      s.free_preview_texture(app.host);
    } else if (report.choice) {
      apply_kind_choice(app.auto_settings.part_kinds, p, *report.choice);
    }
  }

  zui::sections::add_space(ui, 8.0f);
  if (app.front.design.backdrop) cd::file_name(ui, app.front.design.backdrop->path);
  if (zui::widgets::secondary_button(ui, cd::choose_other).clicked) pick_artwork(app);
}

}  // namespace auto_
}  // namespace tavelo::app
