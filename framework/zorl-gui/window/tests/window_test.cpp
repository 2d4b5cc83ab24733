// The real window on the X server that scripts/with-xvfb.sh starts for this test, drawn
// by Mesa's software renderer.
#include "zorl/gui_window/window.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/gui/window_port.hpp"

#include "../src/cursor_art.hpp"
#include "../src/glfw_port.hpp"

#include <gtest/gtest.h>

#include <string>

#include <optional>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>
// Xlib's own names that clash with this code's.
#undef Status

namespace zorl::gui {
namespace {

using Clock = std::chrono::steady_clock;

// An application made of one function per frame.
class Scripted final : public FrameApp {
 public:
  using Frame = std::function<void(Region&, int frame)>;
  explicit Scripted(Frame f, std::function<void()> exit = {}) : frame_(std::move(f)), exit_(std::move(exit)) {}
  void ui(Region& root) override { frame_(root, ++count_); }
  void on_exit() override {
    if (exit_) exit_();
  }
  ClearColor clear_color(const Visuals&) const override { return {0.1f, 0.1f, 0.1f, 1.0f}; }
  bool persist_memory() const override { return false; }

 private:
  Frame frame_;
  std::function<void()> exit_;
  int count_ = 0;
};

WindowOptions small_window() {
  WindowOptions o;
  o.title = "zorl-gui test";
  o.inner_size = {400, 300};
  o.min_inner_size = {100, 100};
  return o;
}

core::Status run(Scripted::Frame frame, std::function<void()> exit = {}, WindowOptions options = small_window()) {
  return WindowHost(options).run([&](Context&) { return std::make_unique<Scripted>(frame, exit); });
}

// Sends the window what the X server would send for a close button or a key.
void send_close() {
  GLFWwindow* w = glfwGetCurrentContext();
  Display* d = glfwGetX11Display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = glfwGetX11Window(w);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XFlush(d);
}

void send_key(KeySym sym, unsigned int state) {
  GLFWwindow* w = glfwGetCurrentContext();
  Display* d = glfwGetX11Display();
  XEvent e{};
  e.xkey.type = KeyPress;
  e.xkey.display = d;
  e.xkey.window = glfwGetX11Window(w);
  e.xkey.root = DefaultRootWindow(d);
  e.xkey.time = CurrentTime;
  e.xkey.same_screen = True;
  e.xkey.keycode = XKeysymToKeycode(d, sym);
  e.xkey.state = state;
  XSendEvent(d, e.xkey.window, True, KeyPressMask, &e);
  XFlush(d);
}

// Moves the pointer inside the window, as the X server reports a move: with a motion event.
void warp_pointer(int x, int y) {
  GLFWwindow* w = glfwGetCurrentContext();
  Display* d = glfwGetX11Display();
  XWarpPointer(d, None, glfwGetX11Window(w), 0, 0, 0, 0, x, y);
  XSync(d, False);
}

// Sends the window the primary button going down or up at (x, y) in its pixels.
void send_button(bool pressed, int x, int y) {
  GLFWwindow* w = glfwGetCurrentContext();
  Display* d = glfwGetX11Display();
  XEvent e{};
  e.xbutton.type = pressed ? ButtonPress : ButtonRelease;
  e.xbutton.display = d;
  e.xbutton.window = glfwGetX11Window(w);
  e.xbutton.root = DefaultRootWindow(d);
  e.xbutton.time = CurrentTime;
  e.xbutton.same_screen = True;
  e.xbutton.button = Button1;
  e.xbutton.x = x;
  e.xbutton.y = y;
  XSendEvent(d, e.xbutton.window, True, pressed ? ButtonPressMask : ButtonReleaseMask, &e);
  XSync(d, False);
}

// One command made once: GCC 12 warns of the variant's unset members when a temporary
// of it is moved into the list.
void close_window(Context& ctx) {
  static const ViewportCommand close = viewport::Close{};
  ctx.send_viewport(close);
}

std::filesystem::path output(const char* name) {
  std::filesystem::create_directories(TAVELO_TEST_OUTPUT);
  return std::filesystem::path(TAVELO_TEST_OUTPUT) / name;
}

class Paint : public ::testing::TestWithParam<bool> {};

// Shown and hidden: the picture comes from an off-screen buffer, so a hidden window
// gives the same.
TEST_P(Paint, ShapesAndATextureReachTheScreenshot) {
  WindowOptions options = small_window();
  options.visible = GetParam();
  std::optional<ColorImage> shot;
  std::optional<TextureHandle> blue;
  auto status = run(
      [&](Region& root, int frame) {
        Context& ctx = root.ctx();
        Painter& p = root.painter();
        if (!blue) {
          auto loaded = ctx.textures().load("blue", {1, 1, {0, 0, 255, 255}});
          ASSERT_TRUE(loaded) << loaded.error().message;
          blue = *loaded;
        }
        p.rect_filled({{20, 20}, {120, 80}}, CornerRadii::same(6), {128, 0, 0, 128});  // half-transparent red
        p.circle_filled({200, 60}, 30, theme::white);
        p.dashed({{20, 150}, {220, 150}}, {4, theme::from_rgb(0x00ff00)}, 10, 10);
        p.image(*blue, {{300, 20}, {340, 60}}, {{0, 0}, {1, 1}}, theme::white);
        // A raised bevel with rounded corners: its rings go to the draw list as lines.
        const theme::Bevel bevel{1, theme::white, theme::from_rgb(0xdfdfdf), theme::from_rgb(0x808080), theme::black};
        bevel.paint(p, {{20, 200}, {120, 240}}, 3, false, true);
        if (frame == 1) ctx.request_screenshot();
        if (ctx.screenshot()) {
          shot = ctx.screenshot();
          close_window(ctx);
        }
        if (frame > 20) close_window(ctx);
      },
      {}, options);
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 400u);
  ASSERT_EQ(shot->height, 300u);
  const auto png = output(GetParam() ? "window-paint.png" : "window-paint-hidden.png");
  ASSERT_NE(stbi_write_png(png.c_str(), 400, 300, 4, shot->rgba.data(), 400 * 4), 0);

  struct Probe {
    std::size_t x, y;
    std::uint8_t r, g, b;
  };
  // Over the 26-grey clear colour: red at half alpha gives 141, 13, 13.
  const Probe probes[] = {
      {70, 50, 141, 13, 13}, {200, 60, 255, 255, 255}, {25, 150, 0, 255, 0},
      {35, 150, 26, 26, 26}, {300, 250, 26, 26, 26},   {20, 20, 26, 26, 26},  // the rounded corner stays clear
      {320, 40, 0, 0, 255},
      {70, 200, 255, 255, 255}, {70, 201, 223, 223, 223}, {70, 238, 128, 128, 128}, {70, 239, 0, 0, 0},
      {20, 220, 255, 255, 255}, {119, 220, 0, 0, 0},
  };
  for (const Probe& p : probes) {
    const std::uint8_t* px = shot->pixel(p.x, p.y);
    EXPECT_NEAR(px[0], p.r, 4) << p.x << "," << p.y;
    EXPECT_NEAR(px[1], p.g, 4) << p.x << "," << p.y;
    EXPECT_NEAR(px[2], p.b, 4) << p.x << "," << p.y;
    EXPECT_EQ(px[3], 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Window, Paint, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Shown" : "Hidden"; });

// A modal over a panel: the backdrop dims the panel, the modal's focused button shows
// the focus ring and the pointer resting on it brings up its tooltip. The pointer comes
// in through the application's input hook, as a scripted workflow's does.
// A frame that starts by covering the window in one opaque colour shows that colour
// where nothing else is drawn, with what follows laid over it; a first rect that covers
// less, or not opaquely, leaves the clear colour around it.
TEST(Window, AFirstRectOverTheWholeWindowLooksAsDrawn) {
  struct Case {
    Rect first;
    theme::Color colour;
    std::uint8_t corner[3];  // at (0, 2)
  };
  const Case cases[] = {
      {{{0, 0}, {400, 300}}, theme::from_rgb(0x3050a0), {0x30, 0x50, 0xa0}},
      {{{-10, -10}, {410, 310}}, theme::from_rgb(0x3050a0), {0x30, 0x50, 0xa0}},
      {{{1, 0}, {400, 300}}, theme::from_rgb(0x3050a0), {26, 26, 26}},
      {{{0, 0}, {400, 300}}, {0, 0, 128, 128}, {13, 13, 141}},  // half blue over the clear
  };
  for (const Case& c : cases) {
    std::optional<ColorImage> shot;
    auto status = run([&](Region& root, int frame) {
      Painter& p = root.painter();
      p.rect_filled(c.first, {}, c.colour);
      p.rect_filled({{100, 100}, {200, 200}}, {}, {128, 0, 0, 128});  // half-transparent red
      if (frame == 1) root.ctx().request_screenshot();
      if (root.ctx().screenshot()) {
        shot = root.ctx().screenshot();
        close_window(root.ctx());
      }
      if (frame > 20) close_window(root.ctx());
    });
    ASSERT_TRUE(status) << status.error().message;
    ASSERT_TRUE(shot);
    const std::uint8_t* corner = shot->pixel(0, 2);
    const std::uint8_t* red = shot->pixel(150, 150);
    const std::uint8_t* under = shot->pixel(50, 150);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(corner[k], c.corner[k], 3) << k;
      // The red lies over whatever shows around it, at half its strength.
      EXPECT_NEAR(red[k], (k == 0 ? 128 : 0) + under[k] / 2, 3) << k;
    }
  }
}

// A window that draws each frame only where it changed shows, after frames of changes
// here and there, what a window drawing only that last frame shows: translucent shapes
// drawn once where the redrawn parts meet, shapes gone cleared away, a moved one only in
// its new place, a replaced texture's new pixels.
TEST(Window, AfterFramesOfChangesItShowsWhatTheLastFrameAloneShows) {
  constexpr int last = 9;
  const auto scene = [](Region& root, int step, std::optional<TextureHandle>& picture) {
    Painter& p = root.painter();
    Context& ctx = root.ctx();
    if (!picture || step == 6) {
      const std::uint8_t g = step >= 6 ? 255 : 0;
      auto loaded = ctx.textures().load("picture", {1, 1, {255, g, 0, 255}});
      ASSERT_TRUE(loaded) << loaded.error().message;
      picture = *loaded;
    }
    p.rect_filled({{0, 110}, {400, 190}}, {}, {0, 0, 200, 100});  // a translucent band under the rest
    for (int k = 0; k < 12; ++k) {
      const float x = 12.0f + 32.0f * static_cast<float>(k), y = k % 2 == 0 ? 96.0f : 170.0f;
      const bool lit = (k + step) % 3 == 0;
      p.rect_filled({{x, y}, {x + 20, y + 30}}, CornerRadii::same(4), lit ? theme::Color{255, 255, 255, 140} : theme::Color{200, 0, 0, 90});
    }
    p.circle_filled({30.0f + 35.0f * static_cast<float>(step), 240}, 18, {255, 255, 0, 128});
    if (step % 2 == 1) p.rect_filled({{300, 20}, {380, 60}}, {}, {0, 255, 0, 128});
    p.image(*picture, {{20, 20}, {60, 60}}, {{0, 0}, {1, 1}}, theme::white);
  };
  const auto shoot = [&](bool stepping) {
    std::optional<ColorImage> shot;
    std::optional<TextureHandle> picture;
    auto status = run([&](Region& root, int frame) {
      scene(root, stepping ? std::min(frame, last) : last, picture);
      if (frame == (stepping ? last : 1)) root.ctx().request_screenshot();
      if (root.ctx().screenshot()) {
        shot = root.ctx().screenshot();
        close_window(root.ctx());
      }
      if (frame > 40) close_window(root.ctx());
      root.ctx().request_repaint();
    });
    EXPECT_TRUE(status) << status.error().message;
    return shot;
  };
  const std::optional<ColorImage> stepped = shoot(true), alone = shoot(false);
  ASSERT_TRUE(stepped && alone);
  ASSERT_EQ(stepped->rgba.size(), alone->rgba.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i + 3 < stepped->rgba.size(); i += 4) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (std::abs(stepped->rgba[i + k] - alone->rgba[i + k]) > 3) {
        ++differ;
        break;
      }
    }
  }
  EXPECT_EQ(differ, 0u);
  const auto png = output("window-changes.png");
  ASSERT_NE(stbi_write_png(png.c_str(), 400, 300, 4, stepped->rgba.data(), 400 * 4), 0);
}

// A window resized by someone else (a window manager maximising or restoring it) never
// shows a frame misplaced: every picture it shows, between frames, stands at its top
// left with its far corner where some frame laid it out, and the frames after a resize
// fill the window. The resizes come from another connection to the X server, as a
// manager's do: between two frames, and in the middle of one (the frame laid out for
// the old size). The picture is read back from the X server, as a person sees it; drawn
// only where it changed and drawn whole each frame.
class Resized : public ::testing::TestWithParam<bool> {};

TEST_P(Resized, NoFrameIsShownLaidOutForAnotherSize) {
  if (GetParam()) ::setenv("ZORL_GUI_WHOLE_FRAMES", "1", 1);
  constexpr unsigned long fill = 0x3050a0, near_mark = 0xffff00, far_mark = 0xff00ff;
  struct Step {
    int frame, width, height;
    bool mid_frame;
  };
  // Grown as on maximise and shrunk back as on restore.
  const Step resizes[] = {{4, 520, 410, false}, {12, 400, 300, false}, {20, 600, 360, true}, {28, 400, 300, true}};
  std::vector<std::pair<int, int>> laid_out;
  std::vector<std::string> wrong;
  std::vector<bool> filled(std::size(resizes));
  Display* manager = XOpenDisplay(nullptr);
  ASSERT_NE(manager, nullptr);
  std::mutex mutex;
  std::optional<Step> asked;
  bool done = false;
  int resized = 0;
  std::condition_variable wake;
  unsigned long window = 0;
  // Resizes the window between frames: a while after the frame that asks, long enough
  // for it to be drawn and shown, and before the next one (frames come no closer than
  // the screen's refresh).
  std::thread resizer([&] {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [&] { return done || asked; });
      if (done) return;
      const Step s = *std::exchange(asked, std::nullopt);
      lock.unlock();
      if (!s.mid_frame) std::this_thread::sleep_for(std::chrono::milliseconds(6));
      XResizeWindow(manager, window, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height));
      XSync(manager, False);
      lock.lock();
      ++resized;  // a frame waiting for it goes on with the window at its new size
      wake.notify_all();
    }
  });
  const auto shown = [&](int frame) {
    Display* d = glfwGetX11Display();
    XSync(d, False);
    // The size and the picture are read with the server held: a resize from the other
    // connection landing between them made the read ask for more than the window holds,
    // an X error that ended the whole run.
    XGrabServer(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, window, &a);
    XImage* image =
        XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    XUngrabServer(d);
    XFlush(d);
    if (image == nullptr) return;
    const auto at = [&](int x, int y) { return XGetPixel(image, x, y) & 0xffffff; };
    const std::string where = "after frame " + std::to_string(frame - 1) + " in " + std::to_string(a.width) + "x" +
                              std::to_string(a.height);
    if (at(2, 2) != near_mark) {
      char seen[16];
      std::snprintf(seen, sizeof seen, "%06lx", at(2, 2));
      wrong.push_back(where + ": the top left shows " + seen + ", not the picture's top left");
    }
    // The far mark, wherever it shows, ends where a frame laid out its far corner.
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        if (at(x, y) != far_mark || (x + 1 < a.width && at(x + 1, y) == far_mark) ||
            (y + 1 < a.height && at(x, y + 1) == far_mark)) {
          continue;
        }
        if (std::find(laid_out.begin(), laid_out.end(), std::pair(x + 1, y + 1)) == laid_out.end()) {
          wrong.push_back(where + ": a far corner at " + std::to_string(x + 1) + "," + std::to_string(y + 1));
        }
      }
    }
    // Before the next resize, the window shows a frame of its own size.
    for (std::size_t i = 0; i < std::size(resizes); ++i) {
      const Step& s = resizes[i];
      const int next = i + 1 < std::size(resizes) ? resizes[i + 1].frame : frame + 1;
      if (frame > s.frame && frame <= next && a.width == s.width && a.height == s.height &&
          at(a.width - 2, a.height - 2) == far_mark && at(a.width / 2, a.height / 2) == fill) {
        filled[i] = true;
      }
    }
    XDestroyImage(image);
  };
  auto status = run([&](Region& root, int frame) {
    Context& ctx = root.ctx();
    window = glfwGetX11Window(glfwGetCurrentContext());
    // A resize asked between frames lands within a frame or two; on a machine busy
    // enough to hold the resizer back longer, the third frame after waits for it, so the
    // frames left before the next resize still see the window at its new size.
    for (std::size_t i = 0; i < std::size(resizes); ++i) {
      if (resizes[i].frame + 3 != frame) continue;
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return resized > static_cast<int>(i); });
    }
    if (frame > 1) shown(frame);
    const Rect r = ctx.screen_rect();
    laid_out.emplace_back(static_cast<int>(r.width()), static_cast<int>(r.height()));
    Painter& p = root.painter();
    p.rect_filled(r, {}, theme::from_rgb(fill));
    p.rect_filled({r.min, r.min + Vec2{8, 8}}, {}, theme::from_rgb(near_mark));
    p.rect_filled({r.max - Vec2{8, 8}, r.max}, {}, theme::from_rgb(far_mark));
    for (const Step& s : resizes) {
      if (s.frame != frame) continue;
      std::unique_lock lock(mutex);
      const int before = resized;
      asked = s;
      wake.notify_all();
      if (s.mid_frame) wake.wait(lock, [&] { return resized > before; });
    }
    ctx.request_repaint();
    if (frame > 36 || wrong.size() > 8) close_window(ctx);
  });
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  wake.notify_all();
  resizer.join();
  XCloseDisplay(manager);
  ::unsetenv("ZORL_GUI_WHOLE_FRAMES");
  ASSERT_TRUE(status) << status.error().message;
  for (const std::string& w : wrong) ADD_FAILURE() << w;
  for (std::size_t i = 0; i < std::size(resizes); ++i) {
    EXPECT_TRUE(filled[i]) << "the frames after resize " << i << " did not fill the window";
  }
}

INSTANTIATE_TEST_SUITE_P(Window, Resized, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "WholeFrames" : "ChangedParts"; });

TEST(Window, ModalOverAPanelWithTooltipAndFocusRing) {
  struct App final : FrameApp {
    std::optional<ColorImage>* out = nullptr;
    Rect* out_button = nullptr;
    bool* out_tip = nullptr;
    Color* out_ring = nullptr;
    bool* out_focused = nullptr;
    std::optional<ColorImage> shot;
    int frame = 0;
    Rect button;
    bool focused = false;
    Color ring;
    std::string note = "Spacing 2.5 mm";
    bool tip_shown = false;
    WidgetId ok = WidgetId::named("ok");
    void raw_input_hook(Context&, RawInput& raw) override {
      // Without a window manager the X server never gives the window the focus.
      if (frame == 2) {
        raw.events.push_back(event::WindowFocus{true});
        raw.events.push_back(event::PointerMoved{centre_of(button)});
      }
    }
    void ui(Region& root) override {
      Context& ctx = root.ctx();
      ++frame;
      if (frame == 1) {
        Style style = ctx.style();
        style.interaction.tooltip_delay = 0.05f;
        ctx.set_style_of(ctx.theme(), style);
      }
      const Visuals& v = root.style().visuals;
      show_area(ctx, {WidgetId::named("panel"), {20, 20}, {0, 0}, Order::Middle, true, Vec2{220, 200}}, [&](Region& panel) {
        panel.painter().rect_filled(panel.max_rect(), CornerRadii::same(4), theme::from_rgb(0x3070c0));
        TextEdit edit;
        edit.width = 180;
        (void)text_edit(panel, note, edit);
      });
      modal(ctx, WidgetId::named("dialog"), {0, 0, 0, 160}, [&](Region& dialog) {
        dialog.painter().rect_filled({dialog.max_rect().min, dialog.max_rect().min + Vec2{160, 90}}, CornerRadii::same(6),
                                     v.window_fill);
        auto inner = dialog.child(Layout::down());
        inner->place({160, 30});
        const Response r = inner->allocate_with_id(ok, {120, 28}, Sense::clicks());
        button = r.rect;
        focused = r.has_focus;
        ring = v.selection.stroke.color;
        inner->painter().rect_filled(r.rect, CornerRadii::same(3), theme::from_rgb(0xe0e0e0));
        paint_focus_ring(*inner, r);
        tip_shown = tooltip(*inner, r, "Applies the spacing") || tip_shown;
        inner->place({160, 30});
      });
      if (frame == 1) ctx.request_focus(ok);
      ctx.request_repaint();
      if (tip_shown && !shot && frame > 30) ctx.request_screenshot();
      if (ctx.screenshot()) {
        shot = ctx.screenshot();
        *out = shot;
        ctx.send_viewport(close);
      }
      *out_button = button;
      *out_ring = ring;
      *out_focused = focused;
      *out_tip = tip_shown;
      if (frame > 600) ctx.send_viewport(close);
    }
    ClearColor clear_color(const Visuals&) const override { return {0.1f, 0.1f, 0.1f, 1.0f}; }
    bool persist_memory() const override { return false; }
    const ViewportCommand close = viewport::Close{};
  };
  std::optional<ColorImage> shot;
  Rect button;
  bool tip = false;
  bool focused = false;
  Color ring_color;
  auto status = WindowHost(small_window()).run([&](Context&) {
    auto made = std::make_unique<App>();
    made->out = &shot;
    made->out_button = &button;
    made->out_tip = &tip;
    made->out_ring = &ring_color;
    made->out_focused = &focused;
    return made;
  });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(tip) << "the tooltip never showed";
  ASSERT_TRUE(shot);
  const ColorImage& img = *shot;
  const auto png = output("window-modal.png");
  ASSERT_NE(stbi_write_png(png.c_str(), static_cast<int>(img.width), static_cast<int>(img.height), 4, img.rgba.data(),
                           static_cast<int>(img.width) * 4),
            0);
  // The panel's blue under the backdrop: 0x30 0x70 0xc0 times 95/255.
  const std::uint8_t* panel = img.pixel(30, 190);
  EXPECT_NEAR(panel[0], 18, 6);
  EXPECT_NEAR(panel[1], 42, 6);
  EXPECT_NEAR(panel[2], 72, 6);
  // The focus ring just outside the button, in the selection stroke's colour.
  EXPECT_TRUE(focused);
  const Rect b = button;
  const Color want = ring_color;
  const std::uint8_t* ring = img.pixel(static_cast<std::size_t>(centre_of(b).x), static_cast<std::size_t>(b.min.y - 1));
  EXPECT_NEAR(ring[0], want.r, 24);
  EXPECT_NEAR(ring[1], want.g, 24);
  EXPECT_NEAR(ring[2], want.b, 24);
  const std::uint8_t* face = img.pixel(static_cast<std::size_t>(b.min.x + 4), static_cast<std::size_t>(centre_of(b).y));
  EXPECT_NEAR(face[0], 0xe0, 4);
}

TEST(Window, RemembersItsGeometryAndMemoryAcrossRuns) {
  const auto dir = output("memory");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "window.json";
  {
    std::ofstream out(file);
    out << R"({"format":"zorl-gui-memory/1","window":{"width":500,"height":350},"values":{}})";
  }
  WindowOptions options = small_window();
  options.persistence_file = file;
  const WidgetId split = WidgetId::named("split");
  struct Remembering final : FrameApp {
    std::function<void(Region&)> f;
    std::function<void(const std::filesystem::path&, const std::optional<std::filesystem::path>&)> told;
    void ui(Region& root) override { f(root); }
    void memory_set_aside(const std::filesystem::path& at, const std::optional<std::filesystem::path>& to,
                          const std::string&) override {
      if (told) told(at, to);
    }
  };
  Rect first_screen;
  auto first = WindowHost(options).run([&](Context&) {
    auto app = std::make_unique<Remembering>();
    app->f = [&](Region& root) {
      first_screen = root.ctx().screen_rect();
      root.ctx().memory().set_persisted_value(split, 0.25);
      close_window(root.ctx());
    };
    return app;
  });
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first_screen, (Rect{{0, 0}, {500, 350}}));

  std::optional<double> read;
  auto second = WindowHost(options).run([&](Context&) {
    auto app = std::make_unique<Remembering>();
    app->f = [&](Region& root) {
      if (const auto* v = root.ctx().memory().persisted_value(split)) read = v->get<double>();
      close_window(root.ctx());
    };
    return app;
  });
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(read, 0.25);

  // The interface scale (the context's zoom factor) is kept with the window: the next
  // run starts at the scale the last one ended with, and one at the default goes back.
  for (const float zoom : {1.5f, 1.0f}) {
    auto scaled = WindowHost(options).run([&](Context&) {
      auto app = std::make_unique<Remembering>();
      app->f = [&](Region& root) {
        root.ctx().set_zoom_factor(zoom);
        close_window(root.ctx());
      };
      return app;
    });
    ASSERT_TRUE(scaled) << scaled.error().message;
    float started_at = 0;
    auto next = WindowHost(options).run([&](Context&) {
      auto app = std::make_unique<Remembering>();
      app->f = [&](Region& root) {
        started_at = root.ctx().zoom_factor();
        close_window(root.ctx());
      };
      return app;
    });
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_EQ(started_at, zoom);
  }

  // A damaged file is set aside, not overwritten, and the application is told where it
  // went before its first frame; a second damaged one is kept beside the first.
  std::vector<std::filesystem::path> kept;
  for (const char* damage : {"{damaged", "[1, 2"}) {
    {
      std::ofstream out(file);
      out << damage;
    }
    bool told_first = false;
    auto run = WindowHost(options).run([&](Context&) {
      auto app = std::make_unique<Remembering>();
      app->told = [&](const std::filesystem::path& f, const std::optional<std::filesystem::path>& to) {
        EXPECT_EQ(f, file);
        ASSERT_TRUE(to);
        kept.push_back(*to);
      };
      app->f = [&](Region& root) {
        told_first = kept.size() == (std::string_view(damage) == "{damaged" ? 1u : 2u);
        close_window(root.ctx());
      };
      return app;
    });
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_TRUE(told_first) << damage;
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(kept[0], kept[1]);
  const char* damages[] = {"{damaged", "[1, 2"};
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_TRUE(kept[i].filename().string().starts_with("window.json.unreadable-")) << kept[i];
    std::ifstream aside(kept[i]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damages[i]);
  }
}

TEST(Window, AnIdleWindowDrawsNothingUntilAskedOrWoken) {
  std::mutex mutex;
  std::vector<Clock::time_point> frames;
  std::atomic<int> step{0};
  std::optional<Waker> waker;
  std::atomic<bool> ready{false};
  std::thread driver([&] {
    while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The window settles: mapping, focus and expose events draw frames, later on a loaded
    // machine. Wait for 300 ms without one, for 10 s at the most.
    std::size_t before = 0;
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard lock(mutex);
        if (!frames.empty() && Clock::now() - frames.back() > std::chrono::milliseconds(300)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    {
      std::lock_guard lock(mutex);
      before = frames.size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(frames.size(), before) << "an idle window drew frames";
    }
    step = 1;  // the woken frame asks for another in 0.1 s
    waker->wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    step = 2;
    waker->wake();
  });
  std::size_t woken_at = 0;
  auto status = WindowHost(small_window()).run([&](Context& ctx) {
    waker = ctx.waker();
    ready = true;
    return std::make_unique<Scripted>([&](Region& root, int) {
      std::lock_guard lock(mutex);
      frames.push_back(Clock::now());
      if (step == 1 && woken_at == 0) {
        woken_at = frames.size();
        root.ctx().request_repaint_after(0.1);
      }
      if (step == 2) close_window(root.ctx());
    });
  });
  driver.join();
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_GT(woken_at, 0u);
  // The woken frame, one more about 0.1 s later, then nothing until the close.
  ASSERT_EQ(frames.size(), woken_at + 2);
  const double gap = std::chrono::duration<double>(frames[woken_at] - frames[woken_at - 1]).count();
  // The delay counts from the frame's own time, which a loaded machine can stamp late in
  // the callback: "about 0.1 s", not at once.
  EXPECT_GE(gap, 0.05);
  EXPECT_LT(gap, 0.55);  // before the wake that closes the window, 0.6 s after
}

TEST(Window, ClipboardRoundTrip) {
  std::optional<std::string> pasted;
  const std::string text = "satin \u2013 3 mm";
  auto status = run([&](Region& root, int frame) {
    Context& ctx = root.ctx();
    if (frame == 1) {
      ctx.copy_text(text);
      ctx.request_repaint();
    } else if (frame == 2) {
      send_key(XK_v, ControlMask);
    }
    for (const InputEvent& e : ctx.events()) {
      if (const auto* p = std::get_if<event::Paste>(&e)) pasted = p->text;
      EXPECT_FALSE(std::holds_alternative<event::Key>(e) && std::get<event::Key>(e).key == Key::V)
          << "Ctrl+V is a paste, not a key";
    }
    if (pasted || frame > 50) close_window(ctx);
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(pasted, text);
}

// A quick drag whose moves are queued behind its press before the window reads them: the
// press is where the pointer was when the button went down, not where it is by then, so a
// drag starts from the row it was aimed at.
TEST(Window, APressIsWhereThePointerWasThoughItMovedOnBeforeTheFrame) {
  std::optional<Vec2> pressed_at;
  std::optional<Vec2> released_at;
  auto status = run([&](Region& root, int frame) {
    Context& ctx = root.ctx();
    if (frame == 2) {
      warp_pointer(40, 40);
      send_button(true, 40, 40);
      warp_pointer(150, 120);
      send_button(false, 150, 120);
    }
    for (const InputEvent& e : ctx.events()) {
      if (const auto* b = std::get_if<event::PointerButton>(&e)) (b->pressed ? pressed_at : released_at) = b->pos;
    }
    ctx.request_repaint();
    if (released_at || frame > 200) close_window(ctx);
  });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(pressed_at.has_value());
  ASSERT_TRUE(released_at.has_value());
  EXPECT_NEAR(pressed_at->x, 40.0f, 1.0f);
  EXPECT_NEAR(pressed_at->y, 40.0f, 1.0f);
  EXPECT_NEAR(released_at->x, 150.0f, 1.0f);
  EXPECT_NEAR(released_at->y, 120.0f, 1.0f);
}

TEST(Window, ACloseRequestCanBeCancelled) {
  int requests = 0;
  int frames_after_cancel = 0;
  int exits = 0;
  auto status = run(
      [&](Region& root, int frame) {
        Context& ctx = root.ctx();
        if (frame == 1) send_close();
        if (ctx.close_requested()) {
          ++requests;
          if (requests == 1) {
            static const ViewportCommand cancel = viewport::CancelClose{};
            ctx.send_viewport(cancel);
            ctx.request_repaint();
          }
          return;  // the second one is let through
        }
        if (requests == 1) {
          if (++frames_after_cancel == 2) send_close();
          ctx.request_repaint();  // still open: frames go on
        }
        if (frame > 100) close_window(ctx);
      },
      [&] { ++exits; });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(requests, 2);
  EXPECT_GE(frames_after_cancel, 2);
  EXPECT_EQ(exits, 1);
}

// The host's port: its close is the request the frame may refuse, and a move asked for
// with no button down (no manager runs here) leaves the window where it was.
TEST(Window, ThePortsCloseIsARequestAndAMoveNeedsTheButton) {
  int requests = 0, frames_after = 0;
  bool had_port = false, maximized = true, stayed = false;
  int x0 = 0, y0 = 0;
  auto status = run([&](Region& root, int frame) {
    Context& ctx = root.ctx();
    WindowPort* port = window_port(ctx);
    ctx.request_repaint();
    if (port == nullptr) return close_window(ctx);
    had_port = true;
    GLFWwindow* w = glfwGetCurrentContext();
    if (frame == 2) {
      maximized = port->is_maximized();
      glfwGetWindowPos(w, &x0, &y0);
      port->begin_move();
      port->close();
    }
    if (frame == 4) {
      int x = 0, y = 0;
      glfwGetWindowPos(w, &x, &y);
      stayed = x == x0 && y == y0;
    }
    if (ctx.close_requested()) {
      ++requests;
      static const ViewportCommand cancel = viewport::CancelClose{};
      ctx.send_viewport(cancel);
    } else if (requests > 0 && ++frames_after > 3) {
      close_window(ctx);
    }
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_TRUE(had_port);
  EXPECT_FALSE(maximized);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(requests, 1);
  EXPECT_GT(frames_after, 3);
}

// A resize the host does itself: the edge opposite the direction stays, and the window
// stops at its least size (or where it was, when it started smaller).
TEST(Window, ItsOwnResizeKeepsTheOppositeEdgeAndTheLeastSize) {
  struct Case {
    ResizeDirection direction;
    int dx, dy;
    WindowBox want;
  };
  const WindowBox start{100, 50, 400, 300};
  const Case cases[] = {
      {ResizeDirection::East, 30, 99, {100, 50, 430, 300}},
      {ResizeDirection::West, 30, 99, {130, 50, 370, 300}},
      {ResizeDirection::North, 99, -20, {100, 30, 400, 320}},
      {ResizeDirection::South, 99, 10, {100, 50, 400, 310}},
      {ResizeDirection::SouthEast, -1000, -1000, {100, 50, 200, 150}},
      {ResizeDirection::NorthWest, 1000, 1000, {300, 200, 200, 150}},
      {ResizeDirection::NorthEast, 1000, 1000, {100, 200, 1400, 150}},
      {ResizeDirection::SouthWest, -50, 60, {50, 50, 450, 360}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resized_box(start, c.direction, c.dx, c.dy, 200, 150), c.want) << direction_name(c.direction);
  }
  // Already below the least size: it may grow but not shrink further.
  EXPECT_EQ(resized_box({0, 0, 100, 80}, ResizeDirection::SouthEast, -10, 5, 200, 150), (WindowBox{0, 0, 100, 85}));
}

TEST(Window, WithoutADisplayItFailsWithOneSentence) {
  // The tests after this one in the same process still need the display.
  struct Restore {
    std::optional<std::string> display, wayland;
    static std::optional<std::string> get(const char* name) {
      const char* v = std::getenv(name);
      return v ? std::optional<std::string>(v) : std::nullopt;
    }
    ~Restore() {
      if (display) ::setenv("DISPLAY", display->c_str(), 1);
      if (wayland) ::setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
    }
  } restore{Restore::get("DISPLAY"), Restore::get("WAYLAND_DISPLAY")};
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  bool created = false;
  auto status = WindowHost(small_window()).run([&](Context&) {
    created = true;
    return std::unique_ptr<FrameApp>();
  });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "Couldn't open the window: there is no display to show it on.");
  EXPECT_FALSE(created);
}

// The shapes GLFW 3.3 lacks are drawn: white inside a black outline, the hot spot on the
// image, and the window's display makes a cursor of each.
TEST(Window, TheCursorsGlfwLacksAreDrawnAndMade) {
  const CursorIcon drawn[] = {CursorIcon::ResizeNwSe, CursorIcon::ResizeNeSw, CursorIcon::Grab,
                              CursorIcon::Grabbing,   CursorIcon::Move,       CursorIcon::Alias,
                              CursorIcon::Progress};
  ASSERT_TRUE(glfwInit());
  for (const CursorIcon icon : drawn) {
    const std::optional<CursorArt> art = cursor_art(icon);
    ASSERT_TRUE(art) << static_cast<int>(icon);
    ASSERT_EQ(art->rgba.size(), static_cast<std::size_t>(art->side * art->side * 4));
    EXPECT_TRUE(art->hot_x >= 0 && art->hot_x < art->side && art->hot_y >= 0 && art->hot_y < art->side);
    int white = 0, black = 0;
    for (std::size_t i = 0; i < art->rgba.size(); i += 4) {
      if (art->rgba[i + 3] == 0) continue;
      (art->rgba[i] == 255 ? white : black) += 1;
    }
    EXPECT_GT(white, 10) << static_cast<int>(icon);
    EXPECT_GT(black, white / 3) << static_cast<int>(icon);  // an outline round every white part
    const GLFWimage image{art->side, art->side, const_cast<unsigned char*>(art->rgba.data())};
    GLFWcursor* made = glfwCreateCursor(&image, art->hot_x, art->hot_y);
    EXPECT_NE(made, nullptr) << static_cast<int>(icon);
    if (made != nullptr) glfwDestroyCursor(made);
  }
  glfwTerminate();
  // The all-way arrow looks the same turned a quarter: it favours no direction.
  const CursorArt move = *cursor_art(CursorIcon::Move);
  for (int y = 0; y < move.side; ++y) {
    for (int x = 0; x < move.side; ++x) {
      const auto at = [&](int px, int py) {
        const std::size_t i = static_cast<std::size_t>((py * move.side + px) * 4);
        return std::pair{move.rgba[i], move.rgba[i + 3]};
      };
      EXPECT_EQ(at(x, y), at(move.side - 1 - y, x)) << x << ", " << y;
    }
  }
  EXPECT_NE(cursor_art(CursorIcon::Alias)->rgba, cursor_art(CursorIcon::Move)->rgba);
  EXPECT_NE(cursor_art(CursorIcon::Progress)->rgba, cursor_art(CursorIcon::Alias)->rgba);
  EXPECT_FALSE(cursor_art(CursorIcon::Text));
  EXPECT_FALSE(cursor_art(CursorIcon::PointingHand));
}

}  // namespace
}  // namespace zorl::gui

namespace zorl::gui {
namespace {

// Translucent pieces of line in runs, each run in its own part of the window, so that
// what lies over what shows.
shape::StrokeBatch stroke_run(std::uint32_t seed, std::size_t pieces, Rect within) {
  shape::StrokeBatch run;
  std::uint32_t h = seed * 2654435761u + 1;
  const auto next = [&h] {
    h ^= h << 13, h ^= h >> 17, h ^= h << 5;
    return static_cast<float>(h % 10'000) / 10'000.0f;
  };
  for (std::size_t k = 0; k < pieces; ++k) {
    const Vec2 a{within.min.x + next() * (within.max.x - within.min.x), within.min.y + next() * (within.max.y - within.min.y)};
    const Vec2 b{a.x + 6 + next() * 20, a.y - 10 + next() * 20};
    const theme::Color c{static_cast<std::uint8_t>(next() * 255), static_cast<std::uint8_t>(next() * 255),
                         static_cast<std::uint8_t>(next() * 255), 150};
    run.add({a, b, c, c, 0});
  }
  return run;
}

std::shared_ptr<shape::StrokeSet> stroke_set(std::size_t runs, std::size_t pieces, float right = 300) {
  auto set = std::make_shared<shape::StrokeSet>();
  set->styles = {{1, 0, 1e30f, 0}};
  set->split = 2;
  for (std::size_t r = 0; r < runs; ++r) {
    const float x = 10 + static_cast<float>(r % 4) * (right - 10) / 4;
    set->batches.push_back(stroke_run(static_cast<std::uint32_t>(r + 1), pieces, {{x, 20}, {x + 90, 260}}));
  }
  return set;
}

// How a shot of the window differs from the shot of a window that drew its content
// alone: pixels off by more than one step in a channel, and pixels not the background
// (0x202830). A shot that differs is written beside the other, for a look.
struct ShotDiff {
  std::size_t differ = 0;
  std::size_t lit = 0;
};

ShotDiff compare_shots(const ColorImage& shown, const ColorImage& alone, const std::string& name) {
  ShotDiff d;
  for (std::size_t i = 0; i + 3 < alone.rgba.size(); i += 4) {
    if (alone.rgba[i] != 0x20 || alone.rgba[i + 1] != 0x28) ++d.lit;
    for (std::size_t k = 0; k < 3; ++k) {
      if (std::abs(shown.rgba[i + k] - alone.rgba[i + k]) > 1) {
        ++d.differ;
        break;
      }
    }
  }
  if (d.differ != 0) {
    stbi_write_png(output((name + "-shown.png").c_str()).c_str(), 400, 300, 4, shown.rgba.data(), 400 * 4);
    stbi_write_png(output((name + "-alone.png").c_str()).c_str(), 400, 300, 4, alone.rgba.data(), 400 * 4);
  }
  return d;
}

// A stroke set that takes the place of another shows, once the window settles, what a
// window that only ever drew the new set shows: whether the two differ in a run or two
// (painted again where those lie), in a new run beyond all the old ones reached, in
// more pieces than a frame paints, or not at all; and a set too large for one frame
// shows whole once painted.
TEST(Window, AStrokeSetInPlaceOfAnotherShowsWhatItAloneShows) {
  struct Case {
    const char* why;
    std::function<std::shared_ptr<const shape::StrokeSet>()> before, after;
  };
  const auto small = [] { return stroke_set(12, 400); };
  const auto large = [] { return stroke_set(40, 9000); };
  const Case cases[] = {
      {"a run in the middle changed", small,
       [&] {
         auto s = small();
         s->batches[5] = stroke_run(99, 300, {{150, 40}, {220, 200}});
         return s;
       }},
      {"runs added and taken", small,
       [&] {
         auto s = small();
         s->batches.erase(s->batches.begin() + 3);
         s->batches.insert(s->batches.begin() + 7, stroke_run(77, 500, {{40, 100}, {200, 160}}));
         return s;
       }},
      {"a run beyond the old ones", [] { return stroke_set(12, 400, 200); },
       [] {
         auto s = stroke_set(12, 400, 200);
         s->batches.push_back(stroke_run(55, 400, {{300, 30}, {390, 290}}));
         return s;
       }},
      {"the same pieces", small, small},
      {"more pieces changed than a frame paints", large,
       [&] {
         auto s = large();
         for (std::size_t r = 10; r < s->batches.size(); ++r) s->batches[r] = stroke_run(static_cast<std::uint32_t>(500 + r), 9000, {{20, 30}, {380, 280}});
         return s;
       }},
      {"a large set from nothing", nullptr, large},
  };
  constexpr int switched = 4, shot_at = 40;
  for (const Case& c : cases) {
    const auto shoot = [&](bool replacing) {
      std::optional<ColorImage> shot;
      const std::shared_ptr<const shape::StrokeSet> before = c.before ? c.before() : nullptr, after = c.after();
      auto status = run([&](Region& root, int frame) {
        Painter& p = root.painter();
        p.rect_filled({{0, 0}, {400, 300}}, {}, theme::from_rgb(0x202830));
        const auto& set = replacing && frame < switched ? before : after;
        if (set) p.add(shape::SharedStrokes{set, {{1, 1}, {0, 0}, 3}, {}});
        if (frame == shot_at) root.ctx().request_screenshot();
        if (root.ctx().screenshot()) {
          shot = root.ctx().screenshot();
          close_window(root.ctx());
        }
        if (frame > shot_at + 20) close_window(root.ctx());
        root.ctx().request_repaint();
      });
      EXPECT_TRUE(status) << status.error().message;
      return shot;
    };
    const std::optional<ColorImage> replaced = shoot(true), alone = shoot(false);
    ASSERT_TRUE(replaced && alone) << c.why;
    ASSERT_EQ(replaced->rgba.size(), alone->rgba.size());
    const ShotDiff diff = compare_shots(*replaced, *alone, "strokes-" + std::to_string(&c - cases));
    EXPECT_EQ(diff.differ, 0u) << c.why;
    EXPECT_GT(diff.lit, alone->rgba.size() / 4 / 4) << c.why << ": the pieces show";
  }
}

// A zoom gives the stroke set a new view every frame; the window shows a picture of an
// earlier view scaled meanwhile, or, where that picture does not reach, a new one of the
// view the frame has. A step out beyond every picture shows, in its own frame, what a
// window that only drew that view shows; and once a zoom in or out stops, the window
// shows what it alone shows.
TEST(Window, AZoomShowsWhatItsViewAloneShows) {
  const auto at = [](float scale) {
    return shape::StrokeView{{scale, scale}, {200 - 200 * scale, 150 - 150 * scale}, 3};
  };
  struct Case {
    const char* why;
    std::function<float(int)> scale;  // per frame
    int shot_at;
  };
  const Case cases[] = {
      {"zoomed in step by step, then still", [](int f) { return 1.0f + 0.1f * static_cast<float>(std::clamp(f - 4, 0, 10)); }, 40},
      {"zoomed out step by step, then still",
       [](int f) { return 2.5f - 0.2f * static_cast<float>(std::clamp(f - 4, 0, 10)); }, 40},
      {"a step out beyond the picture", [](int f) { return f < 8 ? 3.0f : 0.6f - 0.01f * static_cast<float>(f - 8); }, 8},
  };
  const std::shared_ptr<const shape::StrokeSet> set = stroke_set(12, 400);
  for (const Case& c : cases) {
    const auto shoot = [&](bool zooming) {
      std::optional<ColorImage> shot;
      auto status = run([&](Region& root, int frame) {
        Painter& p = root.painter();
        p.rect_filled({{0, 0}, {400, 300}}, {}, theme::from_rgb(0x202830));
        p.add(shape::SharedStrokes{set, at(c.scale(zooming ? frame : c.shot_at)), {}});
        if (frame == (zooming ? c.shot_at : 40)) root.ctx().request_screenshot();
        if (root.ctx().screenshot()) {
          shot = root.ctx().screenshot();
          close_window(root.ctx());
        }
        if (frame > 80) close_window(root.ctx());
        root.ctx().request_repaint();
      });
      EXPECT_TRUE(status) << status.error().message;
      return shot;
    };
    const std::optional<ColorImage> zoomed = shoot(true), alone = shoot(false);
    ASSERT_TRUE(zoomed && alone) << c.why;
    ASSERT_EQ(zoomed->rgba.size(), alone->rgba.size());
    const ShotDiff diff = compare_shots(*zoomed, *alone, "zoom-" + std::to_string(&c - cases));
    EXPECT_EQ(diff.differ, 0u) << c.why;
    EXPECT_GT(diff.lit, 2000u) << c.why << ": the pieces show";
  }
}

}  // namespace
}  // namespace zorl::gui
