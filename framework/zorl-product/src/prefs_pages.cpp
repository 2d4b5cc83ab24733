/*
 * Builds the preferences schema, the list of pages and the fields that appear on them. shared()
 * lays down the common set, taking some defaults from SharedDefaults, and add_agents() then puts
 * one more page and its field into a schema that already exists. Both go through the helpers
 * page() and field(), which derive the icon name and a field's page from the id. Pages stand in
 * ascending group order, which add_agents() counts on to find its place.
 */
#include "zorl/product/prefs_pages.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace zorl::product::prefs {
namespace {

Page page(std::string id, std::string title, std::string summary, std::vector<std::string> keywords, Group group) {
  Page p;
  // Built before id is moved away below: "layout" gives "prefs_layout".
  p.icon = "prefs_" + id;
  p.id = std::move(id);
  p.title = std::move(title);
  p.summary = std::move(summary);
  p.keywords = std::move(keywords);
  p.group = group;
  return p;
}

// The strings of one field, gathered so that a call can give them as one braced list. The order
// matters: a label and a section given the wrong way round still compile.
struct Texts {
  std::string id;
  std::string label;
  std::string section;
  std::vector<std::string> words;
  std::string help;
};

// The last two arguments are named only where a field differs from the usual. The interface scale
// has to spell out Shown::Always because on_release comes after it.
Field field(Texts t, FieldKind kind, Def def, Control control, Shown shown = Shown::Always, bool on_release = false) {
  Field f;
  // The page is the part of the id before the first dot, so "appearance.ui_scale" belongs to
  // "appearance". An id with no dot would be its own page, since substr takes npos as the rest of
  // the string. This has to come before t.id is moved.
  f.page = t.id.substr(0, t.id.find('.'));
  f.id = std::move(t.id);
  f.label = std::move(t.label);
  f.help = std::move(t.help);
  f.section = std::move(t.section);
  f.words = std::move(t.words);
  f.kind = std::move(kind);
  f.default_value = std::move(def);
  f.control = control;
  f.shown_when = shown;
  f.on_release = on_release;
  return f;
}

// Each entry is the value that Def::choice names, then the words for it, as in {"pan", "Pans"}.
kind::Choice choices(std::vector<Choice> list) { return kind::Choice{std::move(list)}; }

Page agents_page() {
  return page("agents", "Agents", "Let AI agents and scripts on this computer use the app.",
              {"ai", "mcp", "automation", "assistant", "scripts", "control", "claude"}, 4);
}

Field agents_field() {
  return field({"agents.enabled", "Allow agents", "Access", {"mcp", "ai", "automation", "control channel", "local"},
                "Agents on this computer (an AI assistant, a script) may list and run the app's commands, read what it "
                "shows and take screenshots, over a local channel only you can open. Anything that works a machine or "
                "sends work out asks you first."},
               kind::Bool{}, Def::boolean(false), Control::Auto);
}

}  // namespace

Schema shared(const SharedDefaults& d) {
  Schema schema;
  // The groups run 1, 1, 3, 3, 4, 4. Keep a new page beside the others of its group, because
  // add_agents() inserts before the first page whose group is above 3. The elements of a braced
  // list are const, so p can be copied but not moved from.
  for (auto& p : {
           page("appearance", "Appearance", "Theme, accent colour, size and colour vision.",
                {"look", "colours", "colors", "dark mode", "light mode"}, 1),
           page("layout", "Layout", "The window and its frame.", {"window"}, 1),
           page("navigation", "Navigation", "How the mouse wheel and the trackpad move the canvas.",
                {"mouse", "trackpad", "canvas"}, 3),
           page("shortcuts", "Shortcuts", "Every command's keys.", {"keys", "keyboard", "hotkeys", "bindings"}, 3),
           page("updates", "Updates", "New versions: when to look for them and when to install them.",
                {"version", "upgrade", "download"}, 4),
           page("privacy", "Privacy", "What goes over the network, and when.",
                {"network", "internet", "online", "data", "tracking", "telemetry"}, 4),
       }) {
    schema.add_page(p);
  }

  const kind::Text theme_text{120};
  // The defaults of the three themes, the wheel and the three update switches come from d; the
  // others are fixed here. A choice's default is written as one of its own first strings, which is
  // why wheel_pans is turned into "pan" or "zoom". The interface scale is a percentage, 50 to 250
  // in steps of 5, and it alone sets on_release.
  schema.add_fields({
      field({"appearance.follow_system", "Follow the system", "Theme",
             {"one theme", "day", "night", "automatic", "dark mode"},
             "One theme, or a day theme and a night theme that follow the system's light and dark mode."},
            kind::Bool{}, Def::boolean(false), Control::Custom),
      field({"appearance.theme", "Theme", "Theme", {"high contrast", "light", "dark", "import"},
             "The colours of every panel, control and window."},
            theme_text, Def::text(d.theme), Control::Custom),
      field({"appearance.theme_day", "Day theme", "Theme", {}, "The theme while the system is in light mode."},
            theme_text, Def::text(d.day_theme), Control::Custom),
      field({"appearance.theme_night", "Night theme", "Theme", {}, "The theme while the system is in dark mode."},
            theme_text, Def::text(d.night_theme), Control::Custom),
      field({"appearance.accent", "Accent colour", "Accent", {"accent color", "highlight", "swatch"},
             "The colour of selections, focus and the main button. The first is the app's own."},
            kind::Whole{.min = 0, .max = 7, .step = 1, .unit = std::nullopt}, Def::whole(0), Control::Custom),
      field({"appearance.ui_scale", "Interface scale", "Scale", {"size", "zoom", "bigger", "smaller", "text size"},
             "Everything bigger or smaller, as a percentage. It changes when you let go."},
            kind::Number{.decimals = 0, .min = 50, .max = 250, .step = 5, .unit = " %"}, Def::number(100.0),
            Control::Slider, Shown::Always, true),
      field({"appearance.color_vision", "Colour vision", "Colour vision",
             {"color vision", "colour blind", "color blind", "deuteranopia", "protanopia", "tritanopia"},
             "Status colours that stay apart for protanopia (red), deuteranopia (green) or tritanopia (blue)."},
            choices({{"off", "Off"}, {"protan", "Protan"}, {"deutan", "Deutan"}, {"tritan", "Tritan"}}),
            Def::choice("off"), Control::Segmented),
      field({"layout.system_title_bar", "Use the system title bar", "Window",
             {"frame", "decorations", "caption", "titlebar", "window buttons"},
             "The system's own window frame and title bar instead of the app's. It changes at once."},
            kind::Bool{}, Def::boolean(false), Control::Auto, Shown::UnlessFlagB),
      field({"shortcuts.keys", "Keyboard shortcuts", "Shortcuts",
             {"keys", "hotkeys", "bindings", "rebind", "key equivalents"},
             "Every command's keys: change one, give one a second key, or take one away. Restore page defaults puts "
             "them all back."},
            kind::Text{200'000}, Def::text(""), Control::Custom),
      field({"navigation.wheel", "The wheel", "Mouse wheel", {"scroll", "pan", "zoom", "pinch"},
             "What turning the mouse wheel does on the canvas. The other is the wheel with ⌘ (Ctrl), or a pinch."},
            choices({{"zoom", "Zooms"}, {"pan", "Pans"}}), Def::choice(d.wheel_pans ? "pan" : "zoom"),
            Control::Segmented),
      field({"navigation.zoom_direction", "Zoom direction", "Mouse wheel", {"reverse", "invert", "natural"},
             "Which way of turning the wheel zooms in."},
            choices({{"up_in", "Up zooms in"}, {"up_out", "Up zooms out"}}), Def::choice("up_in"),
            Control::Segmented),
      field({"navigation.zoom_speed", "Zoom speed", "Mouse wheel", {"sensitivity", "faster", "slower"},
             "How far one notch of the wheel zooms."},
            kind::Number{.decimals = 2, .min = 0.25, .max = 4, .step = 0.05, .unit = "×"}, Def::number(1.0),
            Control::Slider),
      field({"updates.auto_check", "Check for updates automatically", "Updates", {"automatic", "new version"},
             "When the app opens and once a day. Nothing is installed until you say so."},
            kind::Bool{}, Def::boolean(d.auto_check), Control::Auto),
      field({"updates.auto_download", "Download updates in the background", "Updates", {"automatic"},
             "Once a new version is found, it downloads by itself."},
            kind::Bool{}, Def::boolean(d.auto_download), Control::Auto),
      field({"updates.install_on_quit", "Install a downloaded update on quit", "Updates", {"automatic", "restart"},
             "When you quit, a downloaded update is put in place without asking."},
            kind::Bool{}, Def::boolean(d.install_on_quit), Control::Auto),
      field({"updates.channel", "Channel", "Channel", {"beta", "internal", "stable"},
             "Internal builds can follow the internal channel, for releases before they're public."},
            choices({{"stable", "Stable"}, {"internal", "Internal"}}), Def::choice("stable"), Control::Segmented,
            Shown::IfFlagA),
  });
  return schema;
}

// A page already there under the same id is replaced where it stands, so the order of the pages is
// kept.
void add_agents(Schema& schema) {
  auto& pages = schema.page_list;
  auto existing = std::find_if(pages.begin(), pages.end(), [](const Page& p) { return p.id == "agents"; });
  if (existing != pages.end()) {
    *existing = agents_page();
  } else {
    // With the pages from shared(), the first group above 3 is that of "updates", so the new page
    // lands between "shortcuts" and "updates". If no group is above 3, find_if gives end() and the
    // page goes last. The 3 here goes with the group 4 set in agents_page().
    auto later = std::find_if(pages.begin(), pages.end(), [](const Page& p) { return p.group > 3; });
    pages.insert(later, agents_page());
  }
  schema.add_fields({agents_field()});
}

}  // namespace zorl::product::prefs
