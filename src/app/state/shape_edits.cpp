// The point edits of the Points tool's fields: bending a segment, point kinds and their
// handles, rung ends along the rails, rungs added and removed, and the spoken pick.
#include "app/state/app.hpp"

namespace tavelo::app {

void App::set_bulge(ObjectId, std::size_t, std::size_t, double) {}
void App::set_point_kind(ObjectId, std::span<const std::size_t>, std::uint8_t) {}
void App::set_own_handles(ObjectId, std::span<const std::size_t>, bool) {}
std::optional<double> App::rung_end_along(std::span<const design::EmbObject>, ObjectId, std::size_t, std::uint8_t) {
  return std::nullopt;
}
void App::set_rung_end_along(ObjectId, std::size_t, std::uint8_t, double) {}
void App::delete_rung() {}
void App::add_rung_at_point() {}
std::optional<std::string> App::stop_description() const { return std::nullopt; }

}  // namespace tavelo::app
