/*
 * Turns XML bytes into a flat list of elements in document order, with namespace prefixes resolved
 * to URIs. Checks on size, encoding and rough counts run on the raw bytes, then pugixml builds its
 * own tree, which an explicit stack walks so that deep nesting cannot exhaust the call stack. An
 * element is met twice: on entry it binds its namespace declarations and is appended, on leaving
 * it records where its subtree ends and drops those bindings. The prefix scopes are shared by the
 * whole walk, so a leave must come after the element's descendants and before its next sibling.
 */
#include "formats/svg/tree/xml.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <string>
#include <unordered_map>
#include <utility>

#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::formats::svg {

const std::string* XmlElement::attribute(std::string_view local, std::string_view ns_uri) const {
  // The first match wins. The pointer refers into `attributes`, so it lasts only as long as that
  // vector is left unchanged.
  for (const XmlAttribute& a : attributes) {
    if (a.name == local && a.ns == ns_uri) return &a.value;
  }
  return nullptr;
}

namespace {

std::string size_text(std::size_t bytes) {
  // Only exact multiples are given in MB, so a limit is never rounded: 32 << 20 reads as 32 MB,
  // one byte more is spelled out in bytes.
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
    return fmt::format("{} MB", zorl::core::digit_groups(bytes >> 20));
  }
  return fmt::format("{} bytes", zorl::core::digit_groups(bytes));
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and are accepted undecoded. The
// parameter is unsigned because `isalpha` is undefined for negative values.
bool name_start(unsigned char c) { return std::isalpha(c) != 0 || c == '_' || c == ':' || c >= 0x80; }

// A count that errs on the high side (tags inside comments count too), taken before the
// parser allocates anything: the parser's own nodes must stay within the caps as well.
struct Rough {
  std::size_t tags = 0;
  std::size_t equals = 0;
};
Rough rough_counts(std::string_view text) {
  Rough r;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Closing tags, comments, declarations and processing instructions fail the name test, so
    // `<g></g>` counts once.
    if (text[i] == '<' && i + 1 < text.size() && name_start(static_cast<unsigned char>(text[i + 1]))) ++r.tags;
    if (text[i] == '=') ++r.equals;
  }
  return r;
}

// Prefix bindings in scope: every prefix has a stack of URIs, so a lookup costs the same
// however deep the document nests.
class Scopes {
 public:
  // Bound without an undo entry, so no `release` can remove it.
  Scopes() { bindings_["xml"].emplace_back(xml_ns); }

  void bind(std::string prefix, std::string uri) {
    // The prefix is used as the key here before the next line moves it away.
    bindings_[prefix].push_back(std::move(uri));
    undo_.push_back(std::move(prefix));
  }
  std::size_t mark() const { return undo_.size(); }
  void release(std::size_t mark) {
    while (undo_.size() > mark) {
      bindings_[undo_.back()].pop_back();
      undo_.pop_back();
    }
  }
  const std::string* find(const std::string& prefix) const {
    auto it = bindings_.find(prefix);
    // `release` leaves an empty stack behind in the map, which means the same as a prefix never
    // bound.
    if (it == bindings_.end() || it->second.empty()) return nullptr;
    return &it->second.back();
  }

 private:
  std::unordered_map<std::string, std::vector<std::string>> bindings_;
  std::vector<std::string> undo_;
};

// Splits "p:local" at its first colon; no colon gives an empty prefix.
std::pair<std::string, std::string> split_qname(std::string_view q) {
  const std::size_t colon = q.find(':');
  // A colon at either end splits nothing: ":a" and "a:" stay whole, with an empty prefix.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == q.size()) return {{}, std::string(q)};
  return {std::string(q.substr(0, colon)), std::string(q.substr(colon + 1))};
}

std::string lower_first(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace

Result<XmlDocument> read_xml(std::string_view bytes, const XmlLimits& limits) {
  if (bytes.size() > limits.max_bytes) return fail_with(fmt::format("the file is larger than {}", size_text(limits.max_bytes)));
  std::size_t skipped = 0;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    skipped = 3;
  }
  if (!zorl::core::utf8::valid(bytes)) return fail_with("provided data has not an UTF-8 encoding");
  if (bytes.find('\0') != std::string_view::npos) return fail_with("the data holds a NUL character");

  const Rough rough = rough_counts(bytes);
  const std::string too_many = fmt::format("the document has more than {} elements", zorl::core::digit_groups(limits.max_elements));
  if (rough.tags > limits.max_elements) return fail_with(too_many);
  // Attributes are far fewer than that in any drawing; this bounds what the parser holds.
  const std::size_t max_attributes = limits.max_elements * 16;
  if (rough.equals > max_attributes) {
    return fail_with(fmt::format("the document has more than {} attributes", zorl::core::digit_groups(max_attributes)));
  }

  pugi::xml_document doc;
  // The default options drop the document type silently; the extra flag keeps it as a node, so the
  // loop over the top-level nodes can refuse it.
  const unsigned options = pugi::parse_default | pugi::parse_doctype;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
  if (parsed.status == pugi::status_no_document_element) return fail_with("no document element found");
  // Offsets count from after the byte order mark, so its length is added back: offset 117 in a
  // file with a mark is reported as byte 120.
  if (!parsed) {
    return fail_with(fmt::format("{} at byte {}", lower_first(parsed.description()),
                                 static_cast<std::size_t>(parsed.offset) + skipped));
  }

  pugi::xml_node root;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_doctype && !limits.allow_doctype) {
      return fail_with("document type declarations are not allowed");
    }
    if (n.type() == pugi::node_element) {
      // pugixml accepts several top-level elements, so the single root is enforced here.
      if (root) return fail_with("the data has more than one root element");
      root = n;
    }
  }
  if (!root) return fail_with("no document element found");

  XmlDocument out;
  Scopes scopes;
  struct Frame {
    pugi::xml_node node;
    std::size_t parent;
    std::size_t depth;
    bool leave;          // the subtree of `index` is done
    std::size_t index;
    std::size_t mark;
  };
  std::vector<Frame> stack{{root, no_parent, 1, false, 0, 0}};
  while (!stack.empty()) {
    // A copy, since the pop and the later pushes would invalidate a reference.
    const Frame f = stack.back();
    stack.pop_back();
    if (f.leave) {
      // In `<a><b/><c/></a>` the indices are 0, 1 and 2; b ends at 2, c and a both at 3.
      out.elements[f.index].end = out.elements.size();
      scopes.release(f.mark);
      continue;
    }
    if (f.depth > limits.max_depth) {
      return fail_with(fmt::format("the document nests elements more than {} deep", zorl::core::digit_groups(limits.max_depth)));
    }
    if (out.elements.size() >= limits.max_elements) return fail_with(too_many);

    const std::size_t index = out.elements.size();
    const std::size_t mark = scopes.mark();
    // Declarations get a pass of their own because the element's name, or an attribute written
    // earlier in the tag, may use a prefix declared later in it.
    for (pugi::xml_attribute a = f.node.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view n = a.name();
      if (n == "xmlns") scopes.bind("", a.value());
      else if (n.starts_with("xmlns:")) scopes.bind(std::string(n.substr(6)), a.value());
    }

    XmlElement e;
    e.parent = f.parent;
    {
      auto [prefix, local] = split_qname(f.node.name());
      // An empty prefix finds the default namespace if one is bound; `xmlns=""` binds an empty
      // URI, which hides an outer default.
      if (const std::string* uri = scopes.find(prefix)) {
        e.ns = *uri;
        e.name = std::move(local);
      } else {
        e.name = prefix.empty() ? std::move(local) : std::string(f.node.name());
      }
    }
    for (pugi::xml_attribute a = f.node.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view n = a.name();
      if (n == "xmlns" || n.starts_with("xmlns:")) continue;
      auto [prefix, local] = split_qname(n);
      XmlAttribute attr;
      // The default namespace does not apply to attributes, so no lookup is made and `ns` stays
      // empty.
      if (prefix.empty()) {
        attr.name = std::move(local);
      } else if (const std::string* uri = scopes.find(prefix)) {
        attr.ns = *uri;
        attr.name = std::move(local);
      } else {
        attr.name = std::string(n);
      }
      attr.value = a.value();
      e.attributes.push_back(std::move(attr));
    }
    for (pugi::xml_node c = f.node.first_child(); c; c = c.next_sibling()) {
      // Direct children only: `<text>a<tspan>b</tspan>c</text>` gives "ac" for the outer element.
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) e.text += c.value();
    }
    out.elements.push_back(std::move(e));
    if (f.parent != no_parent) out.elements[f.parent].children.push_back(index);

    // Pushed before the children, so it is popped after all of them; the children go on last to
    // first, so the first is popped first.
    stack.push_back({f.node, f.parent, f.depth, true, index, mark});
    for (pugi::xml_node c = f.node.last_child(); c; c = c.previous_sibling()) {
      if (c.type() == pugi::node_element) stack.push_back({c, index, f.depth + 1, false, 0, 0});
    }
  }
  return out;
}

}  // namespace tavelo::formats::svg
