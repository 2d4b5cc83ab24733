/*
 * Words the question about unsaved changes and picks the file name to offer: proposed_stem tries
 * the design's name, then the artwork's, then "Untitled", and proposed_name adds the extension.
 */
#include "app/state/documents/discard.hpp"

#include <algorithm>

namespace tavelo::app {
namespace discard {

std::string title(std::string_view tab_name) {
  return "Save changes to \u201c" + std::string(tab_name) + "\u201d?";
}

bool placeholder(std::string_view name) {
  if (name.empty()) return true;
  constexpr std::string_view untitled = "Untitled";
  if (!name.starts_with(untitled)) return false;
  name.remove_prefix(untitled.size());
  if (name.empty()) return true;
  // What follows "Untitled" has to be a space and then digits: "Untitled 3" is a placeholder,
  // while "Untitled " and "Untitled3" count as given names.
  if (name.front() != ' ' || name.size() < 2) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

std::string file_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20 and are kept.
    const auto byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || byte == 0x7f;
    out.push_back(c == '/' || control ? '_' : c);
  }
  return out;
}

}  // namespace

std::string proposed_stem(std::string_view design_name, std::string_view artwork_path) {
  if (!placeholder(design_name)) return file_safe(design_name);
  // The artwork's own name, also when it was stored with the other system's separators.
  const std::size_t slash = artwork_path.find_last_of("/\\");
  std::string_view artwork = slash == std::string_view::npos ? artwork_path : artwork_path.substr(slash + 1);
  const std::size_t dot = artwork.rfind('.');
  // Just the last extension goes, and a leading dot starts none: "rose.v2.png" gives "rose.v2" and
  // ".png" stays whole.
  if (dot != std::string_view::npos && dot > 0) artwork = artwork.substr(0, dot);
  if (!artwork.empty()) return file_safe(artwork);
  return "Untitled";
}

std::string proposed_name(std::string_view design_name, std::string_view artwork_path) {
  return proposed_stem(design_name, artwork_path) + ".tavel";
}

}  // namespace discard
}  // namespace tavelo::app
