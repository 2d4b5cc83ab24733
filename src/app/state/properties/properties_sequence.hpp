// The sequence card's pure pieces: what the card says about one object's place in the
// sewing order (its summary, how the last plan comes into it and goes on to the next
// object, the order buttons) and how its edits are written back.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/properties/properties.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"

namespace tavelo::app {
class App;
namespace properties {

using design::params::Seq;

// One of the four buttons that move the object in the sewing order.
struct OrderButton {
  std::string_view icon;
  std::string_view hover;
  bool enabled = false;
  std::size_t target = 0;  // where the object goes
  friend bool operator==(const OrderButton&, const OrderButton&) = default;
};
// "Sew earlier", "Sew later", "Sew first" and "Sew last" for the object at `index` of `count`.
std::array<OrderButton, 4> order_buttons(std::size_t index, std::size_t count);

// What the sequence card shows for the object at `index` of the front design.
struct SequenceModel {
  Card card;                           // "card_seq", summary "Sewn {} of {}"
  std::optional<std::string> arrival;  // how the last plan comes into the object, when it sews it
  std::string departure;               // where the plan goes after it
  std::string order;                   // "Sewn {} of {}"
  std::array<OrderButton, 4> buttons{};
  bool inches = false;
};
SequenceModel sequence_model(const App& app, std::size_t index);

// The card's working copies of one object and what the person asked for this frame.
struct SequenceEdit {
  Seq seq;
  std::string note;         // the pause note, "" for none
  std::string note_before;  // the note the frame started with
  std::optional<bool> pick;            // a point pick: false the start, true the end
  std::optional<std::size_t> order;    // the sewing position to move the object to
};
SequenceEdit sequence_edit(const design::EmbObject& object);

// Two sequence records hold the same settings; points compare bit for bit, so a stored
// NaN equals itself and a card drawn over it does not count an edit every frame.
bool same_seq(const Seq& a, const Seq& b);

// Writes the edits back to the object with this id, in order: the settings, the pause
// note (trimmed, blank stored as none), the point pick, the move in the sewing order.
// A changed start or end point drops the object's stitches, which are built from it.
void apply_sequence(App& app, ObjectId id, const SequenceEdit& edit);

}  // namespace properties
}  // namespace tavelo::app
