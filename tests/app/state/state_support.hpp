// A state on a recording fake window, with its data folder in a scratch folder so that
// library saves and recovery copies stay inside the test.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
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

// A filled square of `side` mm with its corner at (x, y).
inline tavelo::design::Shape square(double x, double y, double side) {
  using tavelo::design::Node;
  tavelo::design::Area area;
  area.rings.push_back({Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
                        Node::corner({x, y + side})});
  return area;
}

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

  // An object of the front design, made with thread 0; `select_new` also selects it.
  tavelo::ObjectId add(tavelo::design::Shape shape,
                       tavelo::design::params::Style style = tavelo::design::params::Style::Tatami) {
    return app.front.design.add(std::move(shape), style, tavelo::ThreadIndex{0});
  }
  tavelo::ObjectId select_new(tavelo::design::Shape shape,
                              tavelo::design::params::Style style = tavelo::design::params::Style::Tatami) {
    const tavelo::ObjectId id = add(std::move(shape), style);
    app.front.selection.push_back(id);
    return id;
  }
  // `count` squares of 10 mm in a row, 20 mm apart, all selected.
  void select_squares(int count) {
    for (int i = 0; i < count; ++i) select_new(square(20.0 * i, 0, 10));
  }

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
