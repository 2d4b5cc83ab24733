// A state on a recording fake window, with its data folder in a scratch folder so that
// library saves and recovery copies stay inside the test.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/app.hpp"
#include "app/state/fake_host.hpp"
#include "support/scratch.hpp"

namespace state_test {

using namespace tavelo::app;

// A design with `count` run lines, named as given.
inline tavelo::design::Design design_with(std::string name, int count) {
  using namespace tavelo::design;
  Design design = Design::make_default();
  design.name = std::move(name);
  for (int i = 0; i < count; ++i) {
    const double y = static_cast<double>(i) * 3.0;
    design.add(Path{{Node::corner({0.0, y}), Node::corner({10.0, y})}, false}, Style::Run, tavelo::ThreadIndex{0});
  }
  return design;
}

// A 2 x 2 RGBA picture as a PNG file holds it: artwork the image reader decodes.
inline const std::string tiny_png =
    std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
                "\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\x50\x70\x68"
                "\xf8\x0f\xc2\x0c\x30\x06\x00\x3d\xb4\x07\x7d\xd2\x46\x95\x75\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
                "\x42\x60\x82",
                74);

// The catalogue the window registers, cut down to two themes of each kind; the first
// registration of the process is the one that counts.
inline void register_test_themes() {
  prefs::Catalogue c;
  c.themes = {{"tavelo-chambray", false}, {"tavelo-denim", true}, {"paper", false}, {"slate", true}};
  c.light_default = "tavelo-chambray";
  c.dark_default = "tavelo-denim";
  prefs::register_themes(std::move(c));
}

class StateTest {
 public:
  StateTest() : app((register_test_themes(), App::with_library(host, tavelo::production::Library{}))) {}

  // The three change marks cleared, so a test sees what one step sets.
  void clear_marks() {
    app.front.history.changed = false;
    app.front.edited = false;
    app.front.replan = false;
  }
  // The three change marks, all set or all clear; none when they disagree.
  std::optional<bool> marks() const {
    const bool pending = app.front.history.changed;
    if (app.front.edited != pending || app.front.replan != pending) return std::nullopt;
    return pending;
  }
  // The toasts as (text, error) pairs, oldest first.
  std::vector<std::pair<std::string, bool>> toasts() const {
    std::vector<std::pair<std::string, bool>> out;
    for (const Toast& t : app.toasts) out.emplace_back(t.text, t.error);
    return out;
  }

  test_support::Scratch scratch;
  test_support::ScopedEnv data{"TAVELO_DATA_DIR", (scratch / "data").string()};
  test_support::ScopedEnv staging{"TAVELO_SNAPSHOT", std::nullopt};
  FakeHost host;
  App app;
};

}  // namespace state_test
