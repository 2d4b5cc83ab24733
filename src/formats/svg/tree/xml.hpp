// A guarded XML reader for drawings from outside: elements in document order with their
// namespaces resolved to URIs. It never loads an external DTD or resource and never expands
// an entity the document declares itself; only the five predefined entities and character
// references are replaced.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace tavelo::formats::svg {

inline constexpr std::string_view svg_ns = "http://www.w3.org/2000/svg";
inline constexpr std::string_view xlink_ns = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view xml_ns = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view inkscape_ns = "http://www.inkscape.org/namespaces/inkscape";
inline constexpr std::string_view sodipodi_ns = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

// What a reader accepts. The defaults suit artwork; every cap holds whatever a caller sets.
struct XmlLimits {
  std::size_t max_bytes = std::size_t{32} << 20;
  std::size_t max_elements = 200'000;
  std::size_t max_depth = 1'000;  // the root element is at depth 1
  // An ordinary document type declaration is skipped (its internal subset is never
  // used); readers that refuse any declaration clear this.
  bool allow_doctype = true;
};

inline constexpr std::size_t no_parent = std::numeric_limits<std::size_t>::max();

struct XmlAttribute {
  std::string ns;    // namespace URI; empty for an attribute without a prefix
  std::string name;  // local name
  std::string value;
};

struct XmlElement {
  std::string ns;    // namespace URI; empty when none is in scope
  std::string name;  // local name (the whole qualified name when its prefix is not declared)
  std::vector<XmlAttribute> attributes;  // document order; namespace declarations left out
  std::size_t parent = no_parent;
  std::vector<std::size_t> children;     // element children, in order
  std::size_t end = 0;                   // one past the last element of this element's subtree
  std::string text;                      // the element's own character data and CDATA, joined

  // The value of the attribute with this local name and namespace URI; null when absent.
  const std::string* attribute(std::string_view local, std::string_view ns = {}) const;
  bool is(std::string_view ns_uri, std::string_view local) const { return ns == ns_uri && name == local; }
};

// Elements in document order (a parent before its children); the root is element 0.
struct XmlDocument {
  std::vector<XmlElement> elements;

  const XmlElement& root() const { return elements.front(); }
  // True when `inner` is `outer` or lies inside it.
  bool contains(std::size_t outer, std::size_t inner) const {
    return inner >= outer && inner < elements[outer].end;
  }
};

// Reads a whole document. Failures are the reader's own plain words, without a
// prefix: the caller says which file it was ("provided data has not an UTF-8 encoding",
// "the file is larger than 32 MB", "start-end tags mismatch at byte 120", ...).
Result<XmlDocument> read_xml(std::string_view bytes, const XmlLimits& limits = {});

}  // namespace tavelo::formats::svg
