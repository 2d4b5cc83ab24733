// A state on a recording fake window, with its data folder in a scratch folder so that
// library saves and recovery copies stay inside the test.
#pragma once

#include <optional>
#include <string>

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

  test_support::Scratch scratch;
  test_support::ScopedEnv data{"TAVELO_DATA_DIR", (scratch / "data").string()};
  test_support::ScopedEnv staging{"TAVELO_SNAPSHOT", std::nullopt};
  FakeHost host;
  App app;
};

}  // namespace state_test
