#include "x11_window.hpp"

#include <array>
#include <string_view>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zorl::gui::x11 {

namespace {

// Errors of the requests below (a check window that is gone) are expected: they are
// counted here instead of reaching Xlib's default handler, which ends the process.
int x_errors = 0;
int count_error(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

struct QuietErrors {
  Display* display;
  XErrorHandler previous;
  explicit QuietErrors(Display* d) : display(d) {
    XSync(display, False);
    x_errors = 0;
    previous = XSetErrorHandler(count_error);
  }
  ~QuietErrors() {
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  bool failed() {
    XSync(display, False);
    return x_errors != 0;
  }
};

// The values of a 32-bit property of `type` on `window`, at most `limit` of them.
template <class F>
bool read_property(Display* display, Window window, Atom property, Atom type, long limit, F&& each) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, limit, False, type, &actual, &format, &count,
                                        &after, &data);
  if (status != Success || data == nullptr) return false;
  const bool ok = actual == type && format == 32;
  if (ok) {
    // Xlib hands 32-bit items back as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) each(items[i]);
  }
  XFree(data);
  return ok;
}

// The supporting check window the manager names on the root, when it names itself there too.
bool manager_alive(Display* display, Window root) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Window child = 0;
  if (!read_property(display, root, check, XA_WINDOW, 1, [&](unsigned long w) { child = w; }) || child == 0) {
    return false;
  }
  QuietErrors quiet(display);
  Window own = 0;
  const bool read = read_property(display, child, check, XA_WINDOW, 1, [&](unsigned long w) { own = w; });
  return !quiet.failed() && read && own == child;
}

}  // namespace

std::optional<RootPointer> root_pointer() {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return std::nullopt;
  Window root_return = 0, child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  if (XQueryPointer(display, DefaultRootWindow(display), &root_return, &child, &root_x, &root_y, &win_x, &win_y,
                    &mask) == False) {
    return std::nullopt;  // the pointer is on another screen
  }
  return RootPointer{root_x, root_y, (mask & Button1Mask) != 0};
}

bool manager_moves_windows() {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return false;
  const Window root = DefaultRootWindow(display);
  if (!manager_alive(display, root)) return false;
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom moveresize = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  bool listed = false;
  // A manager lists a few hundred atoms at most; the cap keeps a hostile list small.
  read_property(display, root, supported, XA_ATOM, 4096, [&](unsigned long a) { listed |= a == moveresize; });
  return listed;
}

bool send_moveresize(GLFWwindow* window, long direction, const RootPointer& at) {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return false;
  const Window own = glfwGetX11Window(window);
  if (own == 0) return false;
  // The press gave this client an implicit grab of the pointer; the manager can only
  // take the pointer once it is let go.
  XUngrabPointer(display, CurrentTime);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = own;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = at.x;
  event.xclient.data.l[1] = at.y;
  event.xclient.data.l[2] = direction;
  event.xclient.data.l[3] = Button1;
  event.xclient.data.l[4] = 1;  // the request comes from an ordinary application
  const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  return sent != 0;
}

std::optional<BufferCopy> BufferCopy::of(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (display == nullptr || window == nullptr) return std::nullopt;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (extensions == nullptr || std::string_view(extensions).find("GLX_MESA_copy_sub_buffer") == std::string_view::npos) {
    return std::nullopt;
  }
  using Real = void (*)(Display*, GLXDrawable, int, int, int, int);
  const auto real = reinterpret_cast<Real>(glfwGetProcAddress("glXCopySubBufferMESA"));
  GLXDrawable drawable = glfwGetGLXWindow(window);
  if (drawable == 0) drawable = glfwGetX11Window(window);
  if (real == nullptr || drawable == 0) return std::nullopt;
  return BufferCopy(display, drawable, reinterpret_cast<Copy>(real));
}

bool BufferCopy::operator()(const std::vector<std::array<int, 4>>& parts) const {
  using Real = void (*)(Display*, GLXDrawable, int, int, int, int);
  auto* display = static_cast<Display*>(display_);
  // A part beyond the buffer (the window's size changed under the frame) is refused by
  // the server, whose error would otherwise end the process.
  QuietErrors quiet(display);
  for (const auto& [x, y, width, height] : parts) reinterpret_cast<Real>(copy_)(display, drawable_, x, y, width, height);
  return !quiet.failed();
}

}  // namespace zorl::gui::x11
