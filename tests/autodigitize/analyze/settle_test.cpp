#include "autodigitize/analyze/settle.hpp"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo::autodigitize;
using tavelo::color::Oklab;
using tavelo::raster::LabelGrid;
using tavelo::raster::Mask;

namespace {

// Letters name labels: upper case marks a flat pixel, lower case one that is not; '.' is
// an unlabelled pixel and '_' an unlabelled flat one (a dropped colour's field).
struct Art {
  LabelGrid labels;
  Mask flat;
  std::vector<Oklab> colours;
};

const std::map<char, std::uint16_t> kLabel = {{'r', 0}, {'b', 1}, {'s', 2}, {'g', 3}};
const std::vector<Oklab> kCentres = {{0.6f, 0.2f, 0.1f}, {0.4f, -0.05f, -0.2f}, {0.5f, 0.08f, -0.05f}, {0.8f, -0.2f, 0.1f}};

Art art(const std::vector<std::string>& rows) {
  Art a{LabelGrid(rows[0].size(), rows.size(), tavelo::raster::kNoLabel), Mask(rows[0].size(), rows.size()), {}};
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      const char lower = static_cast<char>(std::tolower(c));
      a.flat.set(x, y, std::isupper(c) || c == '_');
      if (kLabel.count(lower)) a.labels.set(x, y, kLabel.at(lower));
      a.colours.push_back(kLabel.count(lower) ? kCentres[kLabel.at(lower)] : Oklab{0.9f, 0.0f, 0.0f});
    }
  return a;
}

LabelGrid labels_of(const std::vector<std::string>& rows) { return art(rows).labels; }

TEST(SettleEdges, SeamPixelsTakeTheNearerFlatColour) {
  Art a = art({
      "RRRrsbBBB",
      "RRRrsbBBB",
      "RRRrsbBBB",
      "RRRrsbBBB",
  });
  // The seam's own colours lean to red in the upper rows and to blue in the lower ones.
  a.colours[0 * 9 + 4] = {0.58f, 0.18f, 0.08f};
  a.colours[1 * 9 + 4] = {0.55f, 0.12f, 0.0f};
  a.colours[2 * 9 + 4] = {0.45f, 0.0f, -0.12f};
  a.colours[3 * 9 + 4] = {0.41f, -0.04f, -0.19f};
  tavelo::autodigitize::settle_edges(a.labels, a.flat, a.colours, kCentres);
  EXPECT_EQ(a.labels, labels_of({
                          "rrrrrbbbb",
                          "rrrrrbbbb",
                          "rrrrbbbbb",
                          "rrrrbbbbb",
                      }));
}

TEST(SettleEdges, KeepsColoursThatAreFlatNearby) {
  struct Case {
    std::string name;
    std::vector<std::string> rows, want;
  };
  const std::vector<Case> cases = {
      {"edge of a large field",
       {"BBBBBBB", "BbbbbbB", "BbRRRbB", "BbRRRbB", "BbbbbbB", "BBBBBBB"},
       {"bbbbbbb", "bbbbbbb", "bbrrrbb", "bbrrrbb", "bbbbbbb", "bbbbbbb"}},
      // A hairline with no flat pixel of its own colour within two pixels is absorbed;
      // where a thicker stretch of it is flat, the line keeps its colour.
      {"thin line and thick stretch",
       {"RRRRRRRRRRRR", "RRRRRRRrrrrr", "rrrrrrrrgggg", "ggggggggGGGG", "rrrrrrrrgggg", "RRRRRRRrrrrr",
        "RRRRRRRRRRRR"},
       {"rrrrrrrrrrrr", "rrrrrrrrrrrr", "rrrrrrrrgggg", "rrrrrrgggggg", "rrrrrrrrgggg", "rrrrrrrrrrrr",
        "rrrrrrrrrrrr"}},
      // Unlabelled pixels neither change nor count: the dropped field beside the line offers
      // no candidate, so the line keeps its colour.
      {"unlabelled flat field", {"____", "____", "ssss", "...."}, {"....", "....", "ssss", "...."}},
      {"no flat pixel nearby", {"rbsg", "gsbr", "srgb"}, {"rbsg", "gsbr", "srgb"}},
  };
  for (const Case& c : cases) {
    Art a = art(c.rows);
    tavelo::autodigitize::settle_edges(a.labels, a.flat, a.colours, kCentres);
    EXPECT_EQ(a.labels, labels_of(c.want)) << c.name;
  }
}

TEST(SettleEdges, EqualDistancesGoToTheCandidateMetFirst) {
  // The pixel's colour lies exactly between the two centres (binary fractions, so the
  // 32-bit distances are equal); the window is scanned row by row from the top.
  const std::vector<Oklab> centres = {{0.25f, 0.0f, 0.0f}, {0.75f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}};
  for (const auto& [rows, want] : std::vector<std::pair<std::vector<std::string>, std::uint16_t>>{
           {{"B", ".", "s", ".", "R"}, 1}, {{"R", ".", "s", ".", "B"}, 0}}) {
    Art a = art(rows);
    a.colours[2] = {0.5f, 0.0f, 0.0f};
    tavelo::autodigitize::settle_edges(a.labels, a.flat, a.colours, centres);
    EXPECT_EQ(a.labels[2], want);
  }
}

}  // namespace
