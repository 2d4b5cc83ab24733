// The properties panel's fixture: a state on the recording fake window whose command
// runner keeps every id it is asked to run, over one design holding one object of each
// kind the cards tell apart.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/properties/properties.hpp"
#include "state_support.hpp"

namespace props_test {

using namespace tavelo::app;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Node;
using tavelo::design::params::Style;

// The ids of the fixture design's objects, in design order.
struct Ids {
  ObjectId satin_open;    // an open satin centre line
  ObjectId satin_closed;  // a closed satin centre line (a border)
  ObjectId holed;         // a tatami area with a hole
  ObjectId offset;        // a tatami area linked as an offset of `holed`
  ObjectId column;        // a satin column between two edges
  ObjectId text;          // lettering
  ObjectId stitches;      // hand-placed stitches
  ObjectId cut_line;      // a closed path that is a cut line
  ObjectId reference;     // a closed path that is a reference
  ObjectId grouped_a;     // a run line of group 7
  ObjectId grouped_b;     // a tatami square of group 7
};

class PropsTest : public state_test::StateTest {
 public:
  PropsTest() {
    app.run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
    build();
    clear_marks();
  }

  // The command ids run so far, in order.
  std::vector<std::string> commands;
  Ids ids;

  tavelo::design::EmbObject& object(ObjectId id) {
    for (auto& o : app.front.design.objects) {
      if (o.id == id) return o;
    }
    throw std::logic_error("no such object");
  }
  std::size_t index_of(ObjectId id) const {
    const auto& objects = app.front.design.objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].id == id) return i;
    }
    throw std::logic_error("no such object");
  }
  void select_only(std::vector<ObjectId> selection) { app.front.selection = std::move(selection); }
  bool marked() const { return app.front.history.changed && app.front.edited && app.front.replan; }

 private:
  void build() {
    using namespace tavelo::design;
    app.front.design.objects.clear();
    const auto ring = [](double x, double y, double side) {
      return std::vector<Node>{Node::corner({x, y}), Node::corner({x + side, y}), Node::corner({x + side, y + side}),
                               Node::corner({x, y + side})};
    };
    ids.satin_open = add(Path{{Node::corner({0, 0}), Node::corner({30, 0}), Node::corner({30, 20})}, false},
                         Style::Satin);
    ids.satin_closed = add(Path{ring(40, 0, 20), true}, Style::Satin);
    Area holed;
    holed.rings = {ring(0, 30, 30), ring(10, 40, 10)};
    ids.holed = add(holed, Style::Tatami);
    Area outer;
    outer.rings = {ring(-2, 28, 34)};
    ids.offset = add(outer, Style::Tatami);
    object(ids.offset).link = OffsetLink{ids.holed, 2.0};
    Column column;
    column.left = {Node::corner({70, 0}), Node::corner({70, 30})};
    column.right = {Node::corner({75, 0}), Node::corner({75, 30})};
    ids.column = add(column, Style::Satin);
    ids.text = add(Text(Lettering::make("AB", {0, 80}, 10.0)), Style::SatinFill);
    Stitches stitches;
    stitches.pts = {{{0, 100}, ManualCmd::Stitch}, {{5, 100}, ManualCmd::Stitch}, {{10, 102}, ManualCmd::Stitch}};
    ids.stitches = add(stitches, Style::Run);
    ids.cut_line = add(Path{ring(100, 0, 20), true}, Style::Run);
    object(ids.cut_line).role = Role{RoleKind::CutLine};
    ids.reference = add(Path{ring(100, 30, 20), true}, Style::Run);
    object(ids.reference).role = Role{RoleKind::Reference};
    ids.grouped_a = add(Path{{Node::corner({0, 120}), Node::corner({20, 120})}, false}, Style::Run);
    ids.grouped_b = add(state_test::square(30, 115, 10), Style::Tatami);
    object(ids.grouped_a).group = 7;
    object(ids.grouped_b).group = 7;
  }
};

}  // namespace props_test
