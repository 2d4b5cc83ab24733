#include "app/shell/panels.hpp"

#include <cstdint>
#include <optional>

#include "app/shell/rules.hpp"
#include "zorl/gui/memory_form.hpp"
#include "zorl/gui/panels.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
using zorl::ui::container::Container;
using zorl::ui::container::ContainerKind;
using zorl::ui::container::FrameLook;
using zorl::ui::container::LayoutMode;
using zorl::ui::container::Margins;

namespace {
namespace panels_detail {

struct Edge {
  const char* name;
  gui::PanelSide side;
  ContainerKind kind;
  std::optional<Margins> inner;  // none: the container's own
};

// Where the toolkit keeps a resizable panel's width.
gui::WidgetId width_key(gui::WidgetId panel) { return panel.with("zorl_panel_width"); }

void run_or_nothing(const std::function<void(gui::Region&)>& add, gui::Region& ui) {
  if (add) add(ui);
}

}  // namespace panels_detail
}  // namespace

gui::WidgetId panel_id(const char* name) { return gui::WidgetId::named(name); }

PanelsShown show_panels(gui::Region& root, const PanelContents& contents, bool reset_widths) {
  using panels_detail::Edge;
  gui::Context& ctx = root.ctx();
  // The mode is published before any frame reads it; the regular layout until a
  // preference chooses another.
  const LayoutMode mode = LayoutMode::current(ctx).value_or(LayoutMode::Regular);
  mode.publish(ctx);
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const float content_width = root.max_rect().width();
  PanelsShown shown;
  // What shows between the cards: the bar's colour, so the bar and the gaps read as one
  // frame around the work.
  root.painter().rect_filled(root.max_rect(), {}, t.app_bar);

  const auto look_of = [&ctx](const Edge& e, const Container& c, gui::Color fill) {
    FrameLook look = c.frame(ctx, fill);
    if (e.inner) look.inner = *e.inner;
    // Floating cards keep a gap to their neighbours and the window's edge; tiled panels
    // and the bar across the top stand edge to edge.
    if (!c.compact && e.kind != ContainerKind::Chrome) look.outer = {4, 4, 4, 4};
    return look;
  };
  const auto edge = [&](const Edge& e, gui::Color fill, const std::function<void(gui::EdgePanel&)>& size,
                        const std::function<void(gui::Region&)>& add) {
    const Container c = Container::make(ctx, e.kind);
    gui::EdgePanel panel = c.edge(e.name, e.side);
    size(panel);
    // A floating card's own stroke edges it; the strip's line would run beside it.
    if (!c.compact) panel.show_separator = false;
    const FrameLook look = look_of(e, c, fill);
    return c.show_edge(root, panel_id(e.name), panel, look, [&](gui::Region& ui) { panels_detail::run_or_nothing(add, ui); })
        .response.rect;
  };

  shown.title = edge({"title", gui::PanelSide::Top, ContainerKind::Chrome, std::nullopt}, t.app_bar,
                     [](gui::EdgePanel& p) { p.exact_size = 34; }, contents.title);
  const auto at_least_20 = [](gui::EdgePanel& p) {
    p.exact_size.reset();
    p.min_size = 20;
    p.resizable = false;
  };
  shown.options = edge({"options", gui::PanelSide::Top, ContainerKind::Toolbar, Margins{12, 12, 6, 6}}, t.toolbar,
                       at_least_20, contents.options);
  shown.timeline = edge({"timeline", gui::PanelSide::Bottom, ContainerKind::Toolbar, Margins{12, 12, 8, 8}},
                        t.timeline, at_least_20, contents.timeline);
  // The rail's content is 52 points across, room for its 46-point roomy buttons, inside
  // whatever gap and stroke the layout mode puts round it.
  const Edge rail{"rail", gui::PanelSide::Left, ContainerKind::Rail, Margins{6, 6, 10, 10}};
  const gui::Insets rail_insets =
      zorl::ui::container::frame_insets(look_of(rail, Container::make(ctx, rail.kind), t.panel));
  edge(rail, t.panel,
       [&rail_insets](gui::EdgePanel& p) {
         p.exact_size = rail_content_width + rail_insets.left + rail_insets.right;
         p.resizable = false;
       },
       contents.rail);
  if (reset_widths) {
    ctx.memory().remove_persisted(panels_detail::width_key(panel_id("order")));
    ctx.memory().remove_persisted(panels_detail::width_key(panel_id("props")));
  }
  const auto sized = [&ctx](PanelWidths w) {
    return [w, &ctx](gui::EdgePanel& p) {
      p.resizable = true;
      p.default_size = w.default_width;
      p.min_size = w.min_width;
      // The toolkit's grip knows only a least width: a width kept beyond the room the
      // window gives the panel now is brought back to it.
      if (const auto kept = gui::kept_panel_width(ctx, p.id); kept && *kept > w.max_width) {
        gui::persist(ctx.memory(), panels_detail::width_key(p.id), w.max_width);
      }
    };
  };
  shown.order_width = edge({"order", gui::PanelSide::Left, ContainerKind::Panel, Margins{10, 10, 10, 10}}, t.panel,
                           sized(order_widths(content_width)), contents.order)
                          .width();
  shown.props_width = edge({"props", gui::PanelSide::Right, ContainerKind::Panel, Margins{12, 12, 10, 10}}, t.panel,
                           sized(props_widths(content_width)), contents.props)
                          .width();
  // The canvas paints its own background over all of its rect, in the same colour: a
  // fill under it would cost a window's worth of pixels on a software renderer.
  const Container canvas = Container::make(ctx, ContainerKind::Central);
  const gui::Color central_fill = contents.canvas ? gui::Color{} : t.viewport_top;
  shown.canvas = canvas
                     .show_central(root, panel_id("canvas"), canvas.frame(ctx, central_fill),
                                   [&](gui::Region& ui) { panels_detail::run_or_nothing(contents.canvas, ui); })
                     .response.rect;
  return shown;
}

}  // namespace tavelo::app::shell
