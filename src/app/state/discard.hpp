// The discard-changes question as the state words it: its title and body, and the name
// the save panel proposes for a design never saved.
#pragma once

#include <string>
#include <string_view>

namespace tavelo::app {
namespace discard {

inline constexpr std::string_view body = "Your changes will be lost if you don't save them.";
// "Save changes to “{tab name}”?"
std::string title(std::string_view tab_name);
// "{design name}.tavel". The name comes from files and from the person, so a "/" or a
// control character in it (which would make the proposal a path, or a name the panel
// cannot show) becomes "_"; an empty name proposes "Untitled.tavel".
std::string proposed_name(std::string_view design_name);

}  // namespace discard
}  // namespace tavelo::app
