/*
 * Words the question about unsaved changes and builds a file name from a design's name.
 */
#include "app/state/discard.hpp"

namespace tavelo::app {
namespace discard {

std::string title(std::string_view tab_name) {
  return "Save changes to \u201c" + std::string(tab_name) + "\u201d?";
}

std::string proposed_name(std::string_view design_name) {
  std::string name;
  name.reserve(design_name.size() + 6);
  for (const char c : design_name) {
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would compare below 0x20
    // and become "_".
    const auto byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || byte == 0x7f;
    name.push_back(c == '/' || control ? '_' : c);
  }
  if (name.empty()) name = "Untitled";
  return name + ".tavel";
}

}  // namespace discard
}  // namespace tavelo::app
