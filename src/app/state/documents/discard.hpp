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
// True for a name the person never gave: empty, or the "Untitled" or "Untitled 3" a new
// tab was named with.
bool placeholder(std::string_view design_name);
// The name a save or export panel proposes, without its extension: the design's name,
// else (an empty name, or the "Untitled" or "Untitled 3" a new tab was given) the file
// name of the artwork it was digitized from without its extension, else "Untitled".
// Names come from files and from the person, so a "/" or a control character in one
// (which would make the proposal a path, or a name the panel cannot show) becomes "_".
std::string proposed_stem(std::string_view design_name, std::string_view artwork_path = {});
// `proposed_stem` followed by ".tavel".
std::string proposed_name(std::string_view design_name, std::string_view artwork_path = {});

}  // namespace discard
}  // namespace tavelo::app
