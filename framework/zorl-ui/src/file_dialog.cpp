/*
 * Draws a file chooser frame by frame, for opening, saving or choosing a folder. The State from
 * start carries the folder, picks, typed text and one-shot flags between frames. Each show call
 * lists the folder if it changed, draws the controls while noting what was activated, and acts on
 * at most one of those kinds of input once drawing is over. The Answer stays Waiting until a
 * choice or a cancel, so the caller keeps calling with the same State. The modal form wraps the
 * same call in a dialog card and adds Escape.
 */
#include "zorl/ui/file_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "zorl/gui/layers.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::file_dialog {

namespace fs = std::filesystem;
namespace m = theme::measure;
using theme::Tokens;

namespace {
namespace file_dialog_detail {

// Only A to Z change; bytes of non-ASCII letters pass through, so "É" and "é" stay different.
char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case folded first, then byte order, so "b" and "B" keep one fixed order.
bool name_before(const Entry& a, const Entry& b) {
  const auto fa = [](char c) { return fold_ascii(c); };
  const bool folded_less = std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [&](char x, char y) { return fa(x) < fa(y); });
  const bool folded_more = std::lexicographical_compare(
      b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), [&](char x, char y) { return fa(x) < fa(y); });
  // For "b" and "B" both flags are false, and the byte order below puts "B" (66) before "b" (98).
  // Names that differ by more than case are settled here.
  if (folded_less != folded_more) return folded_less;
  return a.name < b.name;
}

// Only the part after the last dot counts: "a.tar.gz" matches "gz" but not "tar.gz". The wanted
// extensions are written without a dot, and an empty list lets every name through.
bool has_extension(std::string_view name, std::span<const std::string> extensions) {
  if (extensions.empty()) return true;
  const std::size_t dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& want) {
    // The sizes must be compared first, since std::equal reads as many characters of want as ext
    // has.
    return want.size() == ext.size() &&
           std::equal(ext.begin(), ext.end(), want.begin(), [](char x, char y) { return fold_ascii(x) == fold_ascii(y); });
  });
}

// The span borrows from s.request.filters, so it is good only while those stay unchanged. An empty
// span means no filtering, which is also what a filter index out of range gives.
std::span<const std::string> filter_extensions(const State& s) {
  if (s.request.kind == Kind::Folder || s.filter >= s.request.filters.size()) return {};
  return s.request.filters[s.filter].extensions;
}

// Reads the disk only when the folder or the filter differs from the last listing, so it can be
// called in every frame. Files that appear later in the same folder do not show until one of the
// two changes.
void refresh(State& s) {
  const auto key = std::make_pair(s.folder, s.filter);
  if (s.listed == key) return;
  // Noted before the read, so a folder that fails is not read again in every frame.
  s.listed = key;
  // The picks and the current index belong to the old entries and would point at wrong rows in the
  // new list. The save name is kept.
  s.picked.clear();
  s.current.reset();
  s.to_top = true;
  auto listed = list_entries(s.folder, filter_extensions(s), s.request.kind == Kind::Folder);
  if (listed) {
    s.entries = std::move(*listed);
    s.error.clear();
  } else {
    // Still a way out of a folder that cannot be read.
    s.entries.clear();
    // The root has no relative path and so gets no ".." row.
    if (s.folder.has_relative_path()) s.entries.push_back({"..", true});
    s.error = listed.error().message;
  }
}

bool can_answer(const State& s) {
  switch (s.request.kind) {
    case Kind::OpenOne:
    case Kind::OpenMany: return !s.picked.empty();
    // Takes a bare name only; show asks its own save_target instead, which takes whole paths too.
    case Kind::Save: return valid_save_name(s.name);
    case Kind::Folder: return true;
  }
  return false;
}

// Builds the paths from the state without checking them, so can_answer is to be asked first.
// Picked names are joined to the folder shown, which works because refresh and go empty the picks
// when the folder changes.
Answer answer_of(const State& s) {
  Answer a{Status::Chosen, {}};
  switch (s.request.kind) {
    case Kind::OpenOne:
    case Kind::OpenMany:
      for (const std::string& p : s.picked) a.paths.push_back(s.folder / p);
      break;
    case Kind::Save: a.paths.push_back(s.folder / s.name); break;
    case Kind::Folder:
      // The folder picked in the list, else the one shown.
      if (s.current && *s.current < s.entries.size() && s.entries[*s.current].folder &&
          s.entries[*s.current].name != "..") {
        a.paths.push_back(s.folder / s.entries[*s.current].name);
      } else {
        a.paths.push_back(s.folder);
      }
      break;
  }
  return a;
}

std::string_view ok_text(Kind kind) {
  switch (kind) {
    case Kind::OpenOne:
    case Kind::OpenMany: return "Open";
    case Kind::Save: return "Save";
    case Kind::Folder: return "Choose";
  }
  return "Open";
}

// A click on a row: the row the keys act on, and a file picked. A folder opens only at
// a double-click or Enter, so the rows never change under a pointer that clicks twice.
void clicked(State& s, const Entry& e) {
  // The row is found by value, so the entry may be a copy taken while the list was drawn.
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    if (s.entries[i] == e) s.current = i;
  }
  if (e.folder) return;
  switch (s.request.kind) {
    case Kind::OpenOne: s.picked = {e.name}; break;
    case Kind::OpenMany: {
      const auto at = std::find(s.picked.begin(), s.picked.end(), e.name);
      // With many files a click toggles: a second click on a picked file takes it out again.
      if (at != s.picked.end()) {
        s.picked.erase(at);
        break;
      }
      s.picked.push_back(e.name);
      // In the list's order, whatever order the clicks came in.
      std::vector<std::string> ordered;
      // With rows a, b, c and clicks on c and then a, picked is c, a here and is rebuilt as a, c.
      for (const Entry& x : s.entries) {
        if (std::find(s.picked.begin(), s.picked.end(), x.name) != s.picked.end()) ordered.push_back(x.name);
      }
      s.picked = std::move(ordered);
      break;
    }
    case Kind::Save: s.name = e.name; break;
    case Kind::Folder: break;
  }
}

constexpr float dialog_width = 640;
constexpr float side_width = 150;
constexpr std::size_t rows_shown = 12;
constexpr double typing_pause = 1.0;  // seconds between letters that still make one name

// Spaces and tabs go from both ends, a newline only from the back.
std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return std::string(text);
}

// What a typed location names: "~" is the home folder, a relative text lies in the
// folder shown.
fs::path typed_path(const State& s, std::string_view text) {
  // "~/docs" drops two characters and joins "docs" to HOME. For "~" alone the min keeps the start
  // at 1, since substr throws when it starts past the end. With HOME unset or empty, the text is
  // taken as a relative name.
  if (text == "~" || text.starts_with("~/")) {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
      return (fs::path(home) / std::string(text.substr(std::min<std::size_t>(text.size(), 2)))).lexically_normal();
    }
  }
  const fs::path p(std::string{text});
  // The path is tidied as text without asking the disk: "../b" typed in /a/x gives /a/b, even
  // where x is a link to somewhere else.
  return (p.is_absolute() ? p : s.folder / p).lexically_normal();
}

bool starts_folded(std::string_view name, std::string_view prefix) {
  if (prefix.size() > name.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (fold_ascii(name[i]) != fold_ascii(prefix[i])) return false;
  }
  return true;
}

// Shift is not looked at, so Shift+Enter counts as Enter.
bool key_press(const gui::InputEvent& e, gui::Key k) {
  const auto* key = std::get_if<gui::event::Key>(&e);
  return key != nullptr && key->pressed && key->key == k && !key->modifiers.ctrl && !key->modifiers.alt &&
         !key->modifiers.command;
}

}  // namespace file_dialog_detail
}  // namespace

// Gives "..", then folders, then files, each group sorted on its own. Names that start with a dot
// are left out. Failing to open the folder is an error, but a failure partway keeps the entries
// read so far.
core::Result<std::vector<Entry>> list_entries(const fs::path& folder, std::span<const std::string> extensions,
                                              bool folders_only) {
  using namespace file_dialog_detail;
  std::error_code ec;
  // The option turns a denied permission into an end iterator without an error, so such a folder
  // comes back with no entries but "..".
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return core::fail_with("Couldn't read this folder: " + ec.message());
  std::vector<Entry> folders, files;
  // The limit counts the entries kept, not those skipped. The directory gives names in no set
  // order, so in a larger folder which ones are kept is not defined.
  for (const fs::directory_iterator end; it != end && folders.size() + files.size() < most_entries; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code kind_ec;
    // A link to a folder is a folder to go into.
    if (it->is_directory(kind_ec)) {
      // An entry whose kind cannot be read, or a link that leads nowhere, does not count as a
      // folder and is tried as a file below.
      folders.push_back({std::move(name), true});
    } else if (!folders_only && has_extension(name, extensions)) {
      files.push_back({std::move(name), false});
    }
  }
  std::sort(folders.begin(), folders.end(), name_before);
  std::sort(files.begin(), files.end(), name_before);
  std::vector<Entry> out;
  out.reserve(folders.size() + files.size() + 1);
  if (folder.has_relative_path()) out.push_back({"..", true});
  out.insert(out.end(), folders.begin(), folders.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

// Accepts one path component only, so joining it to a folder cannot lead out of that folder: "a/b"
// and ".." are refused. A NUL is refused because system calls would end the name there.
bool valid_save_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Changes the folder and drops what belonged to the old one, but does not list it; the next
// refresh does that. Until then s.entries still holds the old rows.
void go(State& s, fs::path folder) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  s.folder = ec ? folder : absolute.lexically_normal();
  // "/a/b/" has an empty filename, and its parent_path is "/a/b". Left in, the slash would make
  // the first step up go nowhere and make one folder compare unequal to itself in refresh and in
  // the places list.
  if (s.folder.has_relative_path() && !s.folder.has_filename()) s.folder = s.folder.parent_path();
  s.picked.clear();
  s.current.reset();
  s.typed.clear();
  s.to_top = true;
  s.location = s.folder.string();
}

void up(State& s) {
  if (s.folder.has_relative_path()) go(s, s.folder.parent_path());
}

// A folder is gone to and never answered with, even when a folder is asked for. Otherwise the text
// has to name a regular file to open, or for a save a name in a folder that exists. Failures set
// s.error and leave the dialog waiting.
std::optional<Answer> enter_location(State& s) {
  using namespace file_dialog_detail;
  const std::string text = trimmed(s.location);
  if (text.empty()) return std::nullopt;
  const fs::path p = typed_path(s, text);
  std::error_code ec;
  if (fs::is_directory(p, ec)) {
    go(s, p);
    // When the typed folder is the one already shown, refresh returns early and would leave an old
    // message standing.
    s.error.clear();
    return std::nullopt;
  }
  switch (s.request.kind) {
    case Kind::OpenOne:
    case Kind::OpenMany:
      if (fs::is_regular_file(p, ec)) return Answer{Status::Chosen, {p}};
      s.error = "There's no file or folder at " + p.string() + ".";
      return std::nullopt;
    case Kind::Save:
      // The file itself need not exist. "/tmp/new/" with no such folder has an empty filename, so
      // it fails here and the message names /tmp/new.
      if (valid_save_name(p.filename().string()) && fs::is_directory(p.parent_path(), ec)) {
        return Answer{Status::Chosen, {p}};
      }
      s.error = "There's no folder at " + p.parent_path().string() + " to save in.";
      return std::nullopt;
    case Kind::Folder: s.error = "There's no folder at " + p.string() + "."; return std::nullopt;
  }
  return std::nullopt;
}

// What a double-click or Enter does to a row: a folder is entered, a file is answered with, except
// that a save only takes its name. The entry may be a reference into s.entries, because go leaves
// that list alone.
std::optional<Answer> activate(State& s, const Entry& e) {
  using namespace file_dialog_detail;
  if (e.folder) {
    go(s, e.name == ".." ? s.folder.parent_path() : s.folder / e.name);
    return std::nullopt;
  }
  switch (s.request.kind) {
    case Kind::OpenOne: return Answer{Status::Chosen, {s.folder / e.name}};
    case Kind::OpenMany: {
      // Opening one of several picked files opens them all.
      if (std::find(s.picked.begin(), s.picked.end(), e.name) != s.picked.end() && s.picked.size() > 1) {
        return answer_of(s);
      }
      return Answer{Status::Chosen, {s.folder / e.name}};
    }
    case Kind::Save:
      // Never over a file at a double-click: the name is taken, Save writes.
      s.name = e.name;
      return std::nullopt;
    case Kind::Folder: return std::nullopt;
  }
  return std::nullopt;
}

void type_select(State& s, std::string_view text, double now) {
  using namespace file_dialog_detail;
  if (text.empty()) return;
  // Letters add up while the gaps are short: "d" at 5.0 s and "o" at 5.4 s look for "do", but an
  // "o" at 7.0 s starts again with "o".
  if (now - s.typed_at > typing_pause) s.typed.clear();
  s.typed_at = now;
  s.typed += text;
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    const Entry& e = s.entries[i];
    // The first match in list order wins. With no match the current row stays and the letters are
    // kept, so further typing goes on from them.
    if (e.name == ".." || !starts_folded(e.name, s.typed)) continue;
    s.current = i;
    s.reveal = true;
    // With many files clicked would toggle the pick, so typing only moves the current row there.
    if (!e.folder && s.request.kind != Kind::OpenMany) clicked(s, e);
    return;
  }
}

// Settles the folder into the absolute form without a trailing slash that go keeps as well.
// Nothing is listed yet; the first show does that.
State start(Request request, fs::path folder) {
  State s;
  if (folder.empty()) {
    std::error_code ec;
    folder = fs::current_path(ec);
    if (ec) folder = "/";
  }
  // Relative folders would change meaning with the working folder; ".." needs a parent.
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec);
  s.folder = ec ? folder : absolute.lexically_normal();
  if (s.folder.has_relative_path() && !s.folder.has_filename()) s.folder = s.folder.parent_path();
  // The name must be copied out before the request is moved into the state below.
  s.name = request.save_name;
  s.location = s.folder.string();
  // Something the filters hide is still there to be picked, as in every file panel.
  // A save writes the kind it was asked for, so only an open offers every file.
  const bool shows_all = std::any_of(request.filters.begin(), request.filters.end(),
                                     [](const gui::file_panel::Filter& f) { return f.extensions.empty(); });
  const bool opens = request.kind == Kind::OpenOne || request.kind == Kind::OpenMany;
  // A request to open without filters ends up with this one alone, and show draws the Filter row
  // only for more than one.
  if (opens && !shows_all) request.filters.push_back({"All files", {}});
  s.request = std::move(request);
  return s;
}

Answer show(Region& ui, State& state) {
  using namespace file_dialog_detail;
  // Makes the first frame after start, or after a change the caller made to the state, draw the
  // right rows.
  refresh(state);
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float row = m::control_height(t);
  // One size whatever the folder holds, so nothing moves under the pointer.
  const float w = std::fmin(dialog_width, std::fmax(ui.available().width(), 0.0f));
  const float list_height = row * static_cast<float>(rows_shown);
  auto body = ui.child_at({ui.cursor(), {ui.cursor().x + w, ui.max_rect().max.y}}, gui::Layout::down(),
                          "zorl_file_dialog_body");
  Answer out;
  const gui::FontId font = body->style().font(gui::TextStyle::Body);
  // A text box also loses focus when the person clicks elsewhere; only together with Enter in the
  // same frame does that count as entering the text.
  const auto enter_now = [&ctx] {
    return std::any_of(ctx.events().begin(), ctx.events().end(), [](const gui::InputEvent& e) {
      return key_press(e, gui::Key::Enter) || key_press(e, gui::Key::KeypadEnter);
    });
  };

  // The folder shown, or a whole path to go to or to take, typed.
  bool location_entered = false;
  layout::row(*body, "Location", [&](Region& in) {
    const Response r = fields::text_box(in, state.location, {.max_chars = 4096, .font = font, .width = std::nullopt,
                                                             .hint = "Folder or file path", .rows = 1});
    registry::publish_target("dialog:file:folder", r.rect);
    location_entered = r.lost_focus && enter_now();
  });

  // Activations are kept as copies and acted on after drawing, since acting at once would change
  // the picks and the current row while the loop still draws them.
  std::optional<Entry> hit;
  std::optional<Entry> opened;
  std::optional<fs::path> place_hit;
  bool row_entered = false;
  // A row clicked with no button let go this frame was activated from the keyboard.
  const bool released_now = std::any_of(ctx.events().begin(), ctx.events().end(), [](const gui::InputEvent& e) {
    const auto* b = std::get_if<gui::event::PointerButton>(&e);
    return b != nullptr && !b->pressed;
  });
  // The space for both columns is taken once here; the places and the list are then drawn inside
  // it side by side.
  const gui::Rect area = body->place({w, list_height});
  {
    auto side = body->child_at({area.min, {area.min.x + side_width, area.max.y}}, gui::Layout::down(),
                               "zorl_file_dialog_places");
    side->style_mut().spacing.item_spacing.y = 1;
    for (const Place& p : state.places) {
      if (choice::list_picker(*side, "place:" + p.label, p.label, p.folder == state.folder).clicked) place_hit = p.folder;
    }
  }
  {
    const float gap = m::space_8(t);
    auto list_box = body->child_at({{area.min.x + side_width + gap, area.min.y}, area.max}, gui::Layout::down(),
                                   "zorl_file_dialog_list_box");
    gui::scroll_area(*list_box,
                     {.vertical = true,
                      .horizontal = false,
                      .id_salt = "zorl_file_dialog_list",
                      .max_height = list_height,
                      .offset = state.to_top ? std::optional<gui::Vec2>(gui::Vec2{0, 0}) : std::nullopt},
                     [&](Region& list) {
                       // Rows close together, as a list and not a column of buttons.
                       list.style_mut().spacing.item_spacing.y = 1;
                       for (std::size_t i = 0; i < state.entries.size(); ++i) {
                         const Entry& e = state.entries[i];
                         // A folder is marked when it is the current row, a file when it is
                         // picked, so a file that only has the keyboard focus is not marked. An
                         // empty current equals no index.
                         const bool picked = e.folder ? state.current == i
                                                      : std::find(state.picked.begin(), state.picked.end(), e.name) !=
                                                            state.picked.end();
                         const std::string shown = e.folder && e.name != ".." ? e.name + "/" : e.name;
                         const Response r = choice::list_picker(list, shown, shown, picked);
                         if (r.clicked && !released_now) {
                           // Enter on a row with the keyboard opens the row the keys chose.
                           row_entered = true;
                         } else if (r.double_clicked) {
                           // A double-click only marks the row; the click that follows at the
                           // button's release opens it in the branch below.
                           state.open_on_release = e;
                         } else if (r.clicked && state.open_on_release == e) {
                           opened = e;
                         } else if (r.clicked) {
                           hit = e;
                         }
                         // Moving the focus onto a row makes it the one Enter acts on. A row that
                         // is clicked is left to the code after drawing.
                         if (r.gained_focus && !r.clicked) state.current = i;
                         if (state.reveal && state.current == i) gui::scroll_to_rect(ctx, r.rect, std::nullopt, 0.5f);
                       }
                     });
    // Both flags last for one drawing. Input handled further down sets them again after this
    // point, so it shows in the next frame.
    state.to_top = false;
    state.reveal = false;
    // A release that opened nothing, such as one beside the marked row, drops the mark, so a later
    // single click does not open it.
    if (released_now && !opened) state.open_on_release.reset();
  }
  if (!state.error.empty()) {
    const gui::Rect note = body->place({w, row});
    text::paint_text_aligned_elided(*body, note, state.error, body->style().font(gui::TextStyle::Small), t.form_error,
                                    false, false);
  }

  if (state.request.kind != Kind::Folder && state.request.filters.size() > 1) {
    std::vector<std::string> labels;
    for (const auto& f : state.request.filters) labels.push_back(f.label);
    layout::row(*body, "Filter",
                [&](Region& in) { (void)fields::dropdown(in, "zorl_file_dialog_filter", state.filter, labels); });
  }
  bool name_entered = false;
  if (state.request.kind == Kind::Save) {
    layout::row(*body, "Name", [&](Region& in) {
      const Response r = fields::text_box(in, state.name, {.max_chars = 4096, .font = font, .width = std::nullopt,
                                                           .hint = "File name", .rows = 1});
      name_entered = r.lost_focus && enter_now();
    });
  }
  (void)body->place({w, m::space_8(t)});

  // A whole path typed as the name saves there, as the Location field would.
  const auto save_target = [&state]() -> std::optional<fs::path> {
    // "a.txt" is joined to the folder shown. "/tmp/a.txt" fails as a bare name and is taken as a
    // path, provided /tmp exists. A trailing slash names a folder, so it gives nothing.
    const std::string name = trimmed(state.name);
    if (valid_save_name(name)) return state.folder / name;
    if (name.empty() || name.back() == '/') return std::nullopt;
    const fs::path p = typed_path(state, name);
    std::error_code ec;
    if (valid_save_name(p.filename().string()) && fs::is_directory(p.parent_path(), ec)) return p;
    return std::nullopt;
  };
  const bool answerable = state.request.kind == Kind::Save ? save_target().has_value() : can_answer(state);

  body->scope(gui::Layout::across(), [&](Region& buttons) {
    const std::string_view ok = ok_text(state.request.kind);
    bool ok_clicked = false;
    if (answerable) {
      ok_clicked = actions::primary_button(buttons, ok).clicked;
    } else {
      // A disabled button is drawn in the same place, so Cancel does not move when an answer
      // becomes possible.
      auto off = buttons.child(gui::Layout::across());
      off->disable();
      (void)actions::primary_button(*off, ok);
    }
    const Response cancel = actions::button(buttons, "Cancel", actions::ButtonKind::Secondary);
    registry::publish_target("dialog:button:Cancel", cancel.rect);
    if (cancel.clicked) {
      out = {Status::Cancelled, {}};
    } else if (ok_clicked) {
      out = state.request.kind == Kind::Save ? Answer{Status::Chosen, {*save_target()}} : answer_of(state);
    }
  });
  // Read before the reset, as the body is gone afterwards; the parent region is then told how much
  // height was used.
  const gui::Rect used = body->used_rect();
  body.reset();
  (void)ui.allocate({w, used.height()}, gui::Sense::hover());

  // Skipped when a button has answered. The order sets which input wins in a frame: typed fields
  // first, then a row opened, a row clicked, Enter on a row, a place, and last the list's own
  // keys.
  if (out.status == Status::Waiting) {
    if (location_entered) {
      if (auto a = enter_location(state)) out = std::move(*a);
    } else if (name_entered && answerable) {
      out = Answer{Status::Chosen, {*save_target()}};
    } else if (opened) {
      state.open_on_release.reset();
      if (auto a = activate(state, *opened)) out = std::move(*a);
    } else if (hit) {
      clicked(state, *hit);
    } else if (row_entered) {
      // Enter acts on the current row, which the focus or typed letters chose, not on the row that
      // reported the click.
      if (state.current && *state.current < state.entries.size()) {
        if (auto a = activate(state, state.entries[*state.current])) out = std::move(*a);
      }
    } else if (place_hit) {
      go(state, *place_hit);
    } else if (!ctx.text_editing()) {
      // The list's own keys, while no field takes them.
      for (const gui::InputEvent& e : ctx.events()) {
        // Several events can come in one frame; those after an answer are ignored.
        if (out.status != Status::Waiting) break;
        if (key_press(e, gui::Key::Backspace)) {
          up(state);
        } else if (key_press(e, gui::Key::Enter) || key_press(e, gui::Key::KeypadEnter)) {
          if (state.current && *state.current < state.entries.size()) {
            if (auto a = activate(state, state.entries[*state.current])) out = std::move(*a);
          } else if (answerable) {
            // With no current row Enter does what the main button would do.
            out = state.request.kind == Kind::Save ? Answer{Status::Chosen, {*save_target()}} : answer_of(state);
          }
        } else if (const auto* typed = std::get_if<gui::event::Text>(&e)) {
          type_select(state, typed->text, ctx.time());
        }
      }
    }
  }
  // A new folder or filter is listed now, so the state the caller sees matches it.
  if (out.status == Status::Waiting) refresh(state);
  return out;
}

Answer show_modal(gui::Context& ctx, State& state) {
  const Tokens t = Tokens::get();
  Answer out;
  const container::Container card = container::Container::make(ctx, container::ContainerKind::Dialog);
  container::FrameLook look = card.frame(ctx, t.dialog_body);
  // Clamped to 0 to 127 before the cast, since a float outside the range of int8_t has no defined
  // conversion.
  const auto space = static_cast<std::int8_t>(std::clamp(std::round(m::space_12(t)), 0.0f, 127.0f));
  look.inner = {space, space, space, space};
  // Premultiplied black at three eighths: the window shows through, dimmed.
  const gui::Color backdrop{0, 0, 0, 96};
  const gui::ModalResponse modal =
      gui::modal(ctx, WidgetId::named("zorl_file_dialog"), backdrop, [&](Region& ui) {
        (void)container::show_frame_with(ui, WidgetId::named("zorl_file_dialog_card"), look,
                                         [&](Region& in) { out = show(in, state); });
      });
  // Escape cancels; a stray click beside the card does not throw the browsing away.
  if (out.status == Status::Waiting && modal.escape_pressed) out = {Status::Cancelled, {}};
  return out;
}

}  // namespace zorl::ui::file_dialog
