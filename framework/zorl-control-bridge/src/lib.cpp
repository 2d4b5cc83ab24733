/*
 * Connects a control server for agents to an application window: requests are taken from the
 * server's listener on the window's own calls, and answers go back through each request. Core
 * brings the listener in line with the preference in sync(), and next() hands out requests that
 * are still waited for. Commands that need consent queue in ask(); look_after_asks() later sweeps
 * that queue, shows its front as a prompt and runs what the person granted. Notes from these steps
 * land in one shared activity log, from which facts() builds its lines. Screenshots are encoded
 * and answered on a thread of their own.
 */
#include "zorl/control_bridge/bridge.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include "zorl/control/rpc.hpp"

namespace zorl::control_bridge {

namespace {

namespace lib_png {

// Where libpng writes, and the text of its error.
struct Sink {
  // Borrowed: png() owns the vector and sets this before encode(), as on_write() appends through
  // it unchecked.
  std::vector<std::uint8_t>* out = nullptr;
  std::array<char, 256> message{};
};

// Copies the text, cut to 255 characters and a terminator, so that it can be read after the jump
// out of libpng.
void keep_message(Sink& sink, const char* text) {
  std::snprintf(sink.message.data(), sink.message.size(), "%s",
                text != nullptr && *text != '\0' ? text : "unknown error");
}

// libpng's errors leave through its jump buffer: no object with a destructor is alive in
// this function when it jumps.
[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  keep_message(*static_cast<Sink*>(png_get_error_ptr(png)), text);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool full = false;
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    // Only remembered here: png_error() doesn't return, and a jump out of the handler would skip
    // the exception's cleanup.
    full = true;
  }
  // Raised here, outside the handler, so that no exception crosses libpng's C frames.
  if (full) png_error(png, "out of memory");
}

// Nothing is buffered here, yet the function must exist: given null, libpng falls back to a flush
// that takes the io pointer for a FILE*.
void on_flush(png_structp) {}

// Writes a w × h RGBA image whose rows are `stride` bytes apart. Between setjmp and the
// end only plain values live here, as a longjmp out of libpng requires.
bool encode(Sink& sink, const std::uint8_t* pixels, std::uint32_t w, std::uint32_t h, std::size_t stride) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (png == nullptr) {
    keep_message(sink, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    keep_message(sink, "out of memory");
    return false;
  }
  // Returns 0 at first and 1 after on_error() jumped. png and info are set before this point and
  // not changed until the end, so both still hold their values in the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, on_write, on_flush);
  // The result doesn't depend on these; a fast level keeps a large window's frame cheap.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The offset is computed in size_t: row 60000 of a 20000 pixel wide image starts at 60000 ×
  // 80000 = 4.8e9, past 32 bits.
  for (std::uint32_t y = 0; y < h; ++y) png_write_row(png, pixels + std::size_t{y} * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace lib_png

namespace lib_bridge {

constexpr std::string_view turned_off = "Agents was turned off";
constexpr std::string_view busy = "busy: a person hasn't answered the last request yet";
constexpr std::string_view stopped_waiting = "the agent stopped waiting";
constexpr std::string_view no_data_folder = "the app has no data folder";
constexpr std::string_view mismatch = "the confirmation didn't match the request";

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Bytes a shell takes as part of a plain word wherever they stand.
bool plain_for_shell(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // '~' is left out, as a shell expands it at the start of a word; so is '=', which can make an
  // assignment.
  return std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
}

// Single quotes keep a shell from reading anything inside them, and an empty text becomes '' so
// that it still counts as a word.
std::string shell_word(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), plain_for_shell)) return std::string(text);
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote can't stand inside single quotes: this closes them, adds an escaped quote and
      // opens them again, so o'neil becomes 'o'\''neil'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

// Gives 1 for what waits or was refused, 2 for a command's own failure and 0 for the rest, so a
// declined request has the tone of a finished one.
std::uint8_t tone_of(const activity::Outcome& outcome) {
  if (std::holds_alternative<activity::Waiting>(outcome.value) ||
      std::holds_alternative<activity::Refused>(outcome.value))
    return 1;
  if (std::holds_alternative<activity::Failed>(outcome.value)) return 2;
  return 0;
}

// What the activity log would have said of a request, for one that is dropped unserved.
std::string noted_text(const server::Request& request) {
  if (request.method() == "command.run") {
    if (auto run = protocol::run_params(request.params())) return "ran " + run->id;
    return "run";
  }
  return protocol::short_name(request.method());
}

std::string not_run_reply_text(std::string_view reason) {
  return std::string(protocol::wait_prefix) + std::string(reason) + ". Nothing ran";
}

// "ui.describe" over the port.
class PortWindow final : public protocol::Window {
 public:
  explicit PortWindow(Port& port) : port_(port) {}
  void install_capture() override { port_.install_capture(); }
  std::optional<std::vector<Json>> controls() override { return port_.controls(); }
  void repaint() override {
    if (auto wake = port_.waker()) wake();
  }

 private:
  Port& port_;
};

void repaint(Port& port) {
  if (auto wake = port.waker()) wake();
}

void name_this_thread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

}  // namespace lib_bridge

}  // namespace

// Division rounds down, so 119 seconds give "1 min ago"; hours are the largest unit, so a day
// reads "24 h ago".
std::string ago(std::uint64_t seconds) {
  if (seconds < 5) return "now";
  if (seconds < 60) return fmt::format("{} s ago", seconds);
  if (seconds < 3600) return fmt::format("{} min ago", seconds / 60);
  return fmt::format("{} h ago", seconds / 3600);
}

std::expected<Json, std::string> png(const Image& image) {
  const std::uint64_t w = image.width;
  const std::uint64_t h = image.height;
  std::uint64_t needed = 0;
  // encode() reads h rows of w × 4 bytes unchecked, so the buffer must hold them all: 3 × 2 pixels
  // need 24 bytes and 20 are refused. Extra bytes pass. The multiplication is checked since two
  // large sides can exceed 64 bits.
  if (__builtin_mul_overflow(w * 4, h, &needed) || image.rgba.size() < needed) {
    return std::unexpected(std::string("the screenshot's size didn't match its pixels"));
  }
  std::vector<std::uint8_t> file;
  lib_png::Sink sink;
  sink.out = &file;
  if (!lib_png::encode(sink, image.rgba.data(), image.width, image.height, static_cast<std::size_t>(w * 4))) {
    return std::unexpected("couldn't make the PNG: " + std::string(sink.message.data()));
  }
  Value out = Value::object();
  out["height"] = image.height;
  out["png"] = zorl::control::rpc::base64(file);
  out["width"] = image.width;
  return Json(std::move(out));
}

std::string mcp_line(const std::filesystem::path& executable) {
  return lib_bridge::shell_word(executable.string()) + " mcp";
}

namespace detail {

// Strips each trailing ellipsis, so two in a row go as well; three plain dots stay.
std::string bare_label(std::string label) {
  static constexpr std::string_view ellipsis = "\u2026";
  while (label.ends_with(ellipsis)) label.resize(label.size() - ellipsis.size());
  return label;
}

Core::Core(const zorl::product::Product& product, server::Config config)
    : product_(product),
      config_(server::Config::with_env(std::move(config), product)),
      files_(auth::Files::of(product)),
      activity_(std::make_shared<activity::Activity>()) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) mcp_ = mcp_line(exe);
  // Compared exactly and read once: " 1" or "true" doesn't force, and a later change of the
  // variable goes unseen.
  forced_ = product.env("CONTROL") == std::optional<std::string>("1");
}

Core::~Core() = default;

void Core::note(std::uint64_t conn, std::string text, activity::Outcome outcome) {
  activity_->note(conn, std::move(text), std::move(outcome));
}

// Only a real change forgets the last failure, which lets sync() try again; repeating the same
// value each frame doesn't.
void Core::set_enabled(bool on) {
  if (on != enabled_) problem_.reset();
  enabled_ = on;
}

void Core::wait_because(std::optional<std::string_view> reason) {
  if (!reason || lib_bridge::blank(*reason)) {
    waiting_.reset();
  } else {
    waiting_ = std::string(*reason);
  }
}

std::optional<std::string_view> Core::waiting() const {
  if (waiting_) return std::string_view(*waiting_);
  return std::nullopt;
}

void Core::sync(Port& port) {
  if (!activity_) return;  // moved from
  if (!enabled_) {
    if (!forced_) {
      if (listener_) stop(lib_bridge::turned_off);
      return;
    }
    if (listener_) return;
  } else if (listener_) {
    return;
  }
  // A failed start isn't repeated each frame; set_enabled() must see a change first.
  if (problem_) return;
  if (!files_) {
    problem_ = std::string(lib_bridge::no_data_folder);
    return;
  }
  auto started = server::Listener::start_with(product_, *files_, config_, activity_, port.errand_waker());
  if (!started) {
    problem_ = started.error().message;
    return;
  }
  listener_ = std::move(*started);
  // The port is asked of the listener, since a configured 0 lets the system choose.
  note(0, fmt::format("listening on 127.0.0.1:{}", listener_->port()), {activity::Done{}});
}

// Answers all that is still queued, then stops the listener, so replies go out while their
// connections are still up. Each queue is swapped out first, which leaves it empty. The asks
// dropped here aren't noted one by one.
void Core::stop(std::string_view why) {
  if (!activity_) return;  // moved from
  std::deque<Ask> asks;
  asks.swap(asks_);
  for (Ask& a : asks) a.request.reply(protocol::not_run(std::string(why)));
  std::deque<server::Request> kept;
  kept.swap(kept_);
  for (server::Request& r : kept) r.reply(protocol::not_run(std::string(why)));
  describes_.end(why);
  if (listener_) {
    auto listener = std::move(listener_);
    listener->stop();
    note(0, "stopped listening", {activity::Done{}});
  }
}

Facts Core::facts() const {
  Facts f;
  if (!activity_) return f;  // moved from
  const std::uint64_t now = activity::system_seconds();
  for (const activity::Entry& e : activity_->recent(20)) {
    ActivityLine line;
    // An entry stamped later than now, as after a clock change, counts as 0 seconds instead of
    // wrapping round.
    line.when = ago(now > e.time ? now - e.time : 0);
    line.what = e.conn != 0 ? fmt::format("{} (connection {})", e.text, e.conn) : e.text;
    line.outcome = e.outcome.words();
    line.tone = lib_bridge::tone_of(e.outcome);
    f.activity.push_back(std::move(line));
  }
  if (listener_) {
    f.listening = fmt::format("127.0.0.1:{}", listener_->port());
    f.token_file = listener_->token_file().string();
    f.waiting = waiting_;
    f.connections = listener_->connections();
  }
  f.error = problem_;
  f.mcp_server = mcp_;
  return f;
}

void Core::answer_describes(Port& port) {
  lib_bridge::PortWindow window(port);
  describes_.frame(window);
}

// Requests whose agent is gone are noted and skipped, so the caller gets one still waited for, or
// nothing. With kept_too the ones kept earlier go first, which preserves their order.
std::optional<server::Request> Core::next(bool kept_too) {
  while (listener_) {
    std::optional<server::Request> request;
    if (kept_too && !kept_.empty()) {
      request = std::move(kept_.front());
      kept_.pop_front();
    } else {
      request = listener_->next();
    }
    if (!request) return std::nullopt;
    if (!request->is_gone()) return request;
    note(request->conn(), lib_bridge::noted_text(*request),
         {activity::Declined{std::string(lib_bridge::stopped_waiting)}});
  }
  return std::nullopt;
}

void Core::screenshot(Port& port, server::Request request) {
  note(request.conn(), "screenshot", {activity::Done{}});
  // The toolkit's callback is copyable; the request, which is not, is taken out once.
  auto held = std::make_shared<std::optional<server::Request>>(std::move(request));
  port.request_screenshot([held](Image image) {
    if (!held->has_value()) return;
    server::Request owned = std::move(**held);
    // Moving the value out leaves the optional set, so without this a second delivery would answer
    // with a spent request.
    held->reset();
    auto shared = std::make_shared<const Image>(std::move(image));
    try {
      // Encoding a large frame here would hold up the window. The thread owns the request and
      // shares the image, touching nothing of Core, so it may outlive the bridge.
      std::thread([owned = std::move(owned), shared]() mutable {
        lib_bridge::name_this_thread("zc-shot");
        owned.give(png(*shared));
      }).detach();
    } catch (const std::system_error&) {
      // No thread: the request goes unanswered and its connection says so.
    }
  });
  lib_bridge::repaint(port);
}

void Core::describe(Port& port, server::Request request) {
  lib_bridge::PortWindow window(port);
  describes_.ask(std::move(request), window);
}

void Core::ask(Port& port, server::Request request, std::string id, std::string label, std::string help, Json params) {
  const std::uint64_t conn = request.conn();
  std::string text = "ran " + id;
  // A connection's old ask may still be queued after its agent was told of a time-out, so a new
  // one can find the place taken.
  const bool taken = std::any_of(asks_.begin(), asks_.end(), [&](const Ask& a) { return a.request.conn() == conn; });
  if (asks_.size() >= max_asks || taken) {
    note(conn, std::move(text), {activity::Refused{std::string(lib_bridge::busy)}});
    request.give(protocol::Answer(std::unexpected(std::string(lib_bridge::busy))));
    return;
  }
  ++ask_serial_;
  note(conn, std::move(text), {activity::Waiting{}});
  asks_.push_back(Ask{.shown = std::nullopt,
                      .request = std::move(request),
                      .id = std::move(id),
                      .label = std::move(label),
                      .help = std::move(help),
                      .asked = port.now(),
                      .params = std::move(params),
                      .serial = ask_serial_});
  lib_bridge::repaint(port);
}

// Sweeps the whole queue first, then shows its front and settles at most one answer per call. A
// busy window ends all asks at once, before the other checks.
void Core::look_after_asks(Port& port, const RunGranted& run) {
  const double now = port.now();
  std::deque<Ask> kept;
  while (!asks_.empty()) {
    Ask a = std::move(asks_.front());
    asks_.pop_front();
    const std::uint64_t conn = a.request.conn();
    const std::string text = "ran " + a.id;
    if (waiting_) {
      note(conn, text, {activity::Declined{*waiting_}});
      a.request.reply(protocol::not_run(lib_bridge::not_run_reply_text(*waiting_)));
    } else if (a.request.is_gone()) {
      note(conn, text, {activity::Declined{std::string(lib_bridge::stopped_waiting)}});
    } else if (const double waited = std::floor(now - a.asked); waited >= static_cast<double>(ask_limit_seconds)) {
      // Counted in whole seconds from queueing: asked at 50, an ask stays at 169.99 (119) and ends
      // at 170 (120).
      note(conn, text, {activity::Declined{"nobody answered"}});
      a.request.reply(protocol::not_run(
          fmt::format("nobody answered in {}'s window within {} s", product_.name, ask_limit_seconds)));
    } else {
      kept.push_back(std::move(a));
    }
  }
  asks_.swap(kept);
  if (asks_.empty()) return;

  Ask& front = asks_.front();
  // Set at the first showing and kept, as the prompt measures its arming delay from it.
  if (!front.shown) front.shown = now;
  const std::string who = fmt::format("An agent (connection {})", front.request.conn());
  const Prompt prompt{.command = front.id,
                      .label = front.label,
                      .help = front.help,
                      .agent = who,
                      .app = product_.name,
                      .params = front.params.get(),
                      .ask = front.serial,
                      .shown_at = *front.shown};
  // Moves the arming and the time limit on in a window where nothing else happens.
  port.request_repaint_after(1.0);
  PromptAnswer answer = port.confirm(prompt);
  // No answer yet: the ask stays in front and is shown again next time.
  if (!answer) return;

  // Taken out before the command runs, so a later frame can't prompt for it again.
  Ask a = std::move(asks_.front());
  asks_.pop_front();
  const std::uint64_t conn = a.request.conn();
  if (!*answer) {
    note(conn, "ran " + a.id, {activity::Declined{"you said no"}});
    a.request.reply(protocol::not_run(fmt::format("the person at {}'s window said no", product_.name)));
    return;
  }
  commands::registry::Grant grant = std::move(**answer);
  // Parameters compare in their written form, members sorted, number kinds kept.
  if (grant.ask() != a.serial || grant.id() != a.id ||
      protocol::write(grant.params().get()) != protocol::write(a.params.get())) {
    // The ask is spent without a run, so the person's consent can't carry over to something they
    // weren't shown.
    a.request.give(protocol::Answer(std::unexpected(std::string(lib_bridge::mismatch))));
    return;
  }
  const std::string text = "ran " + a.id + " (you allowed it)";
  Ran ran = run(std::move(grant));
  if (ran) {
    note(conn, text, {activity::Done{}});
    a.request.give(protocol::Answer(std::move(*ran)));
    return;
  }
  // The command's own failure is logged as one; the other errors, such as a machine that has gone,
  // are refusals.
  if (const auto* own = std::get_if<commands::registry::Failed>(&ran.error().reason)) {
    note(conn, text, {activity::Failed{own->text}});
    a.request.give(protocol::Answer(std::unexpected(own->text)));
    return;
  }
  const std::string sentence = ran.error().text();
  note(conn, text, {activity::Refused{sentence}});
  a.request.give(protocol::Answer(std::unexpected(sentence)));
}

// Compares with what was last posted, and that memory outlives a restart of the listener, so a
// restart repeats nothing unchanged. Any difference in the revision counts, a smaller number too.
void Core::post_events(std::uint64_t revision, const std::vector<protocol::Job>& jobs) {
  if (!listener_) return;
  if (!revision_ || *revision_ != revision) {
    Value params = Value::object();
    params["revision"] = revision;
    listener_->post("document.changed", params);
    revision_ = revision;
  }
  if (jobs != jobs_) {
    Value list = Value::array();
    for (const protocol::Job& j : jobs) list.push_back(j.to_json().get());
    Value params = Value::object();
    params["jobs"] = std::move(list);
    listener_->post("job.changed", params);
    jobs_ = jobs;
  }
}

}  // namespace detail

}  // namespace zorl::control_bridge
