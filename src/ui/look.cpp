/*
 * Assembles the look the application hands to the framework: a table of painted icons, a table of
 * aliases, the icon set built from both, and the theme catalogue. `paint_own` searches the painted
 * table directly, while `icon_name` goes through the whole set. `themes` builds the catalogue on
 * first use, running `tuned` as its tuning function, and `classic` reads the pair out of it.
 * `install_look` passes the product, its classic themes and the icon set to a context.
 */
#include "ui/look.hpp"

#include <memory>
#include <mutex>

#include "cli/icon.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/painters.hpp"
#include "ui/theme.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::ui::kit::look {

namespace icons = zorl::look::icons;

namespace {

constexpr std::array<icons::Entry, 18> painted{{
    {"tavelo", icons::Painted{mark}},
    {"stitch_run", icons::Painted{stitch_run}},
    {"stitch_satin", icons::Painted{stitch_satin}},
    {"stitch_fill", icons::Painted{stitch_fill}},
    {"style_bean", icons::Painted{style_bean}},
    {"style_zigzag", icons::Painted{style_zigzag}},
    {"style_satin_fill", icons::Painted{style_satin_fill}},
    {"style_contour", icons::Painted{style_contour}},
    {"style_guided", icons::Painted{style_guided}},
    {"style_motif", icons::Painted{style_motif}},
    {"style_stipple", icons::Painted{style_stipple}},
    {"style_applique", icons::Painted{style_applique}},
    {"underlay_center", icons::Painted{underlay_center}},
    {"underlay_edge", icons::Painted{underlay_edge}},
    {"underlay_zigzag", icons::Painted{underlay_zigzag}},
    {"underlay_fill", icons::Painted{underlay_fill}},
    {"tool_direction", icons::Painted{tool_direction}},
    {"tool_width", icons::Painted{tool_width}},
}};

constexpr std::array<icons::Alias, 14> product_aliases{{
    {"zoom", "search"},
    {"menu", "list"},
    {"open", "folder_open"},
    {"restore", "reset"},
    {"update", "refresh"},
    {"report", "bug_report"},
    {"prefs_general", "sliders"},
    {"chevron_down", "chevron"},
    // Names the command table gives its rows that no set held.
    {"file_plus", "new"},
    {"trash", "delete"},
    {"frame_corners", "fit_content"},
    {"magnifying_glass_plus", "zoom_in"},
    {"magnifying_glass_minus", "zoom_out"},
    {"patch", "seal"},
}};

// Gives `tune` the shape the catalogue takes as a callback: tokens in, tokens returned by value.
zorl::theme::Tokens tuned(const zorl::theme::Tokens& base) {
  zorl::theme::Tokens out = base;
  tune(out, base);
  return out;
}

// The icon is taken by value so that its pixel buffer can be moved out of the parameter.
zorl::gui::ColorImage image_of(IconData icon) {
  return {icon.width, icon.height, std::move(icon.rgba)};
}

}  // namespace

// Both product tables are constexpr with static storage, so they are ready before this constructor
// runs and last as long as the set does.
const icons::IconSet ICONS(icons::base::entries(), icons::base::aliases(), painted, product_aliases);

std::span<const icons::Entry> painted_icons() { return painted; }
std::span<const icons::Alias> aliases() { return product_aliases; }

void paint_own(zorl::gui::Context& ctx, zorl::gui::Painter& painter, const zorl::gui::Rect& rect,
               std::string_view name, zorl::theme::Color tint) {
  // Only the ids of the painted table are compared, never the aliases: "stitch_run" draws, "menu"
  // does not.
  for (const icons::Entry& e : painted) {
    if (e.id == name) {
      icons::draw(ctx, painter, rect, e.icon, tint);
      return;
    }
  }
}

std::string_view icon_name(std::string_view glyph) { return ICONS.glyph_name(glyph); }

zorl::gui::ColorImage app_icon() { return app_icon_sized(256); }

zorl::gui::ColorImage app_icon_sized(std::uint32_t size) { return image_of(tavelo::app_icon(builtin_icon(), size)); }

void tune(zorl::theme::Tokens& out, const zorl::theme::Tokens& base) {
  // The whole copy has to come first, since it would overwrite the two changes below.
  out = base;
  out.chosen = zorl::theme::Chosen::neutral(base);
  // The list-row height: the framework's rows are 28 points, Tavelo's lists are tighter.
  out.metric_12 = 26.0f;
}

const zorl::ui::look::Themes& themes() {
  static std::once_flag once;
  static std::unique_ptr<const zorl::ui::look::Themes> catalogue;
  // Callers that arrive during the first build wait for it. If the build throws, the flag stays
  // unset and the next call tries again. The pointer is never reset, so references handed out stay
  // valid.
  std::call_once(once, [] {
    catalogue = std::make_unique<const zorl::ui::look::Themes>(
        zorl::ui::look::Themes::create("tavelo", classic_themes(), classic_dark_theme, classic_light_theme, &tuned));
  });
  return *catalogue;
}

const std::array<zorl::theme::Tokens, 2>& classic() { return themes().pair; }

void install_look(zorl::gui::Context& ctx) {
  zorl::ui::look::install_product(ctx, product(), classic_themes(), ICONS);
  // Only these three options are named; the others keep the defaults of the options type.
  zorl::ui::widgets::set_options(ctx, {.squeeze_segments = true, .no_default_segment = true, .tight_params = true});
}

}  // namespace tavelo::ui::kit::look
