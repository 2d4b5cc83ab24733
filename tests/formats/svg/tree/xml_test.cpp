/*
 * Feeds literal documents to read_xml and checks either the flat element list it returns or the
 * exact text of its refusal. Elements sit in one vector in document order, and parent, children
 * and end are indices into it, so the tests address elements by position. Reads that must succeed
 * go through must_read, while refusals call read_xml directly to get at the error. The caps are
 * tried first with small limits and then with the defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/svg/tree/xml.hpp"

namespace xml_test {

using namespace tavelo::formats::svg;

namespace {

// A refused read is recorded as a failure but does not stop the test: the caller goes on with an
// empty document. Asserting the element count before indexing is what keeps such a failure from
// reading past the end of the vector.
XmlDocument must_read(const std::string& text, const XmlLimits& limits = {}) {
  auto doc = read_xml(text, limits);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().message);
  return doc ? std::move(*doc) : XmlDocument{};
}

// The outermost element counts as depth 1, so nested(2) is <g><g></g></g> and nested(10) sits
// exactly on a cap of 10.
std::string nested(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += "<g>";
  for (std::size_t i = 0; i < depth; ++i) s += "</g>";
  return s;
}

// The classic entity bomb: ten levels of ten references, a billion copies when expanded.
std::string billion_laughs() {
  std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    s += "<!ENTITY lol" + std::to_string(i) + " \"";
    // The base entity has no number, so lol1 refers to lol and lol2 to lol1. Expanded, lol9 would
    // be 10^9 copies of three bytes, once in the text and once in the attribute.
    for (int k = 0; k < 10; ++k) s += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    s += "\">\n";
  }
  s += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&lol9;</text><rect fill=\"&lol9;\"/></svg>";
  return s;
}

}  // namespace

TEST(Xml, NamespacesResolveToUrisWhateverThePrefix) {
  const XmlDocument doc = must_read(
      "<s:svg xmlns:s='http://www.w3.org/2000/svg' xmlns:i='http://www.inkscape.org/namespaces/inkscape'>"
      "<s:g i:label='A' id='one'>"
      "<x:path xmlns:x='http://www.w3.org/2000/svg' xmlns:i='urn:other' i:label='B'/>"
      "</s:g>"
      "<s:g i:label='C'/>"
      "<plain/>"
      "<u:thing/>"
      "</s:svg>");
  // Document order gives svg 0, the first group 1, path 2, the second group 3, plain 4 and u:thing
  // 5; the indices below rely on it.
  ASSERT_EQ(doc.elements.size(), 6u);
  EXPECT_TRUE(doc.root().is(svg_ns, "svg"));
  const XmlElement& g = doc.elements[1];
  EXPECT_TRUE(g.is(svg_ns, "g"));
  ASSERT_NE(g.attribute("label", inkscape_ns), nullptr);
  EXPECT_EQ(*g.attribute("label", inkscape_ns), "A");
  // Without a namespace argument the lookup finds unprefixed attributes such as id, not a label
  // that belongs to a namespace.
  EXPECT_EQ(g.attribute("label"), nullptr);
  ASSERT_NE(g.attribute("id"), nullptr);
  // A prefix redeclared inside a child binds there only.
  const XmlElement& path = doc.elements[2];
  EXPECT_TRUE(path.is(svg_ns, "path"));
  EXPECT_EQ(path.attribute("label", inkscape_ns), nullptr);
  ASSERT_NE(path.attribute("label", "urn:other"), nullptr);
  // This group follows the closed child, so the prefix i means the Inkscape URI again.
  EXPECT_EQ(*doc.elements[3].attribute("label", inkscape_ns), "C");
  // No default namespace is declared here; an undeclared prefix keeps its whole name.
  EXPECT_TRUE(doc.elements[4].is("", "plain"));
  EXPECT_TRUE(doc.elements[5].is("", "u:thing"));
  // The namespace declarations are not attributes.
  for (const XmlElement& e : doc.elements) {
    // Names shorter than five characters are compared whole, because substr clips at the end of
    // the string.
    for (const XmlAttribute& a : e.attributes) EXPECT_NE(a.name.substr(0, 5), "xmlns");
  }
}

TEST(Xml, ElementsInDocumentOrderWithParentsSubtreesAndText) {
  const XmlDocument doc = must_read(
      "<svg xmlns='http://www.w3.org/2000/svg'><g><a/>x &amp; &#65;<![CDATA[<y>]]><b/></g><c/></svg>");
  ASSERT_EQ(doc.elements.size(), 5u);
  const std::vector<std::string> names = {"svg", "g", "a", "b", "c"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(doc.elements[i].name, names[i]);
    EXPECT_EQ(doc.elements[i].ns, svg_ns);
  }
  EXPECT_EQ(doc.elements[1].parent, 0u);
  EXPECT_EQ(doc.elements[3].parent, 1u);
  EXPECT_EQ(doc.elements[0].children, (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(doc.elements[1].children, (std::vector<std::size_t>{2, 3}));
  // The end index is one past the last descendant: g is 1 and its children are 2 and 3, so its
  // subtree is the half-open range 1 to 4, and c at 4 lies outside it.
  EXPECT_EQ(doc.elements[1].end, 4u);
  EXPECT_EQ(doc.elements[0].end, 5u);
  EXPECT_TRUE(doc.contains(1, 3));
  EXPECT_FALSE(doc.contains(1, 4));
  // A predefined entity, a character reference (65 is A) and a CDATA section join the plain text
  // in one string, even with a child element in front.
  EXPECT_EQ(doc.elements[1].text, "x & A<y>");
}

TEST(Xml, DoctypesAreReadButNeverUsed) {
  const std::string standard =
      "<?xml version='1.0'?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg xmlns='http://www.w3.org/2000/svg'/>";
  EXPECT_EQ(must_read(standard).elements.size(), 1u);
  XmlLimits strict;
  strict.allow_doctype = false;
  auto refused = read_xml(standard, strict);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "document type declarations are not allowed");

  // Entities the document declares are never expanded, so the bomb stays a few bytes.
  const XmlDocument bomb = must_read(billion_laughs());
  ASSERT_EQ(bomb.elements.size(), 3u);
  // The reference stays as literal text, in element content here and in the attribute value below.
  EXPECT_EQ(bomb.elements[1].text, "&lol9;");
  EXPECT_EQ(*bomb.elements[2].attribute("fill"), "&lol9;");

  // Nor is an external entity fetched.
  const XmlDocument external = must_read(
      "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><svg><text>&x;</text></svg>");
  EXPECT_EQ(external.elements[1].text, "&x;");
}

TEST(Xml, RefusesWhatIsNotAWellFormedUtf8Document) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Offsets count from zero: in "<svg></g>" byte 7 is the g of the closing tag, and in the
  // attribute case byte 13 is the unquoted 2. The NUL case passes its length of 12, since a string
  // made from the bare literal would end at the NUL.
  const std::vector<Case> cases = {
      {"<svg>caf\xE9</svg>", "provided data has not an UTF-8 encoding"},
      {"<svg>", "start-end tags mismatch at byte 4"},
      {"<svg></g>", "start-end tags mismatch at byte 7"},
      {"<svg a='1' b=2/>", "error parsing element attribute at byte 13"},
      {"", "no document element found"},
      {"just text", "no document element found"},
      {"<a/><b/>", "the data has more than one root element"},
      {std::string("<svg>\0</svg>", 12), "the data holds a NUL character"},
  };
  for (const Case& c : cases) {
    auto doc = read_xml(c.text);
    ASSERT_FALSE(doc) << c.text;
    EXPECT_EQ(doc.error().message, c.message) << c.text;
  }
  // A byte-order mark is not part of the document; offsets still count it.
  EXPECT_TRUE(read_xml("\xEF\xBB\xBF<svg/>"));
  // The same text without the mark reports byte 4; the three bytes of the mark make it 7.
  EXPECT_EQ(read_xml("\xEF\xBB\xBF<svg>").error().message, "start-end tags mismatch at byte 7");
}

TEST(Xml, CapsSizeElementsAndNesting) {
  XmlLimits small;
  small.max_bytes = 1 << 20;
  small.max_elements = 100;
  small.max_depth = 10;
  struct Case {
    std::string text;
    std::string message;
  };
  std::string many = "<svg>";
  // The root counts too, so a hundred children make 101 elements, one over the cap.
  for (int i = 0; i < 100; ++i) many += "<g/>";
  many += "</svg>";
  // The padded text is 5 + (1,048,576 - 10) + 6 bytes, one more than 1 MB.
  const std::vector<Case> cases = {
      {"<svg>" + std::string((1 << 20) - 10, ' ') + "</svg>", "the file is larger than 1 MB"},
      {many, "the document has more than 100 elements"},
      {nested(11), "the document nests elements more than 10 deep"},
  };
  for (const Case& c : cases) {
    auto doc = read_xml(c.text, small);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message, c.message);
  }
  // The cap is inclusive: ten levels pass where eleven were refused above.
  EXPECT_TRUE(read_xml(nested(10), small));

  // With the default caps, as a hostile file would meet them.
  auto deep = read_xml(nested(100'000));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "the document nests elements more than 1,000 deep");
  std::string wide_text = "<svg>";
  for (int i = 0; i < 200'000; ++i) wide_text += "<g/>";
  auto wide = read_xml(wide_text + "</svg>");
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().message, "the document has more than 200,000 elements");
  // Blank input would otherwise be refused for having no document element, so this message shows
  // that the size is checked first.
  auto big = read_xml(std::string((32u << 20) + 1, ' '));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message, "the file is larger than 32 MB");
}

TEST(Xml, DeeplyNestedDeclarationSectionsAreSkippedWithoutRecursion) {
  // With one stack frame per section, 100,000 open sections could exhaust the stack, and the test
  // would fail by crashing.
  std::string s = "<!DOCTYPE svg [";
  for (int i = 0; i < 100'000; ++i) s += "<![INCLUDE[";
  for (int i = 0; i < 100'000; ++i) s += "]]>";
  s += "]><svg/>";
  // Skipped or refused, the reader only has to come back.
  const auto doc = read_xml(s);
  if (doc) {
    EXPECT_EQ(doc->elements.size(), 1u);
  }
}

}  // namespace xml_test
