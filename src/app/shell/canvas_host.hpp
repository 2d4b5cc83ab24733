// The design canvas in the window: the central panel's widget, its response read once a
// frame into the canvas's plain input record, and the canvas frame run over it.
#pragma once

#include "app/canvas/frame.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::shell {

namespace cv = ::tavelo::app::canvas;

// The canvas's input record from its widget's response this frame.
cv::CanvasInput canvas_input(const zorl::gui::Context& ctx, const zorl::gui::Response& response, double now);

// The canvas frame over the toolkit: the widget fills what `area` offers; `window` is
// the window's content rect.
class CanvasSurface final : public cv::Surface {
 public:
  // `app` fills the floating areas; a surface made without it shows them empty.
  CanvasSurface(zorl::gui::Region& area, const zorl::gui::Rect& window, double now, App* app = nullptr)
      : area_(area), window_(window), now_(now), app_(app) {}

  void drop_enter_and_space() override;
  cv::Allocation allocate() override;
  std::optional<WidgetId> focused() const override;
  void take_focus(WidgetId id) override;
  void lock_arrows(WidgetId id) override;
  void describe(WidgetId id, std::string_view name, bool enabled, std::optional<std::string> value) override;
  cv::ScreenPt content_size() const override;
  CanvasState::NavFlags navigate(zorl::canvas::Camera2d& camera, const cv::NavRequest& request) override;
  zorl::gui::Context& context() override;
  const zorl::gui::Painter& painter() const override;
  void set_cursor(cv::Cursor cursor) override;
  void request_repaint_after(double seconds) override;
  cv::KnobInput knob(const cv::KnobRequest& wanted) override;
  Rect floating_area(cv::FloatArea area, cv::ScreenPt at, cv::ScreenPt pivot, bool compact) override;
  std::optional<Rect> area_last_rect(cv::FloatArea area) const override;
  void rulers(const zorl::canvas::Camera2d& camera, const zorl::canvas::rulers::RulerUnit& unit,
              std::optional<geom::BBox> selection) override;

 private:
  zorl::gui::Region& area_;
  zorl::gui::Rect window_;
  double now_ = 0.0;
  zorl::gui::Response response_;
  App* app_ = nullptr;
};

// The toolkit cursor a canvas tool asks for.
zorl::gui::CursorIcon cursor_icon(cv::Cursor cursor);

// One canvas frame in the central panel's region.
void show_canvas(zorl::gui::Region& area, App& app, const zorl::gui::Rect& window, double now);

}  // namespace tavelo::app::shell
