/*
 * Words the sentences that tell the person what an analysis changed or left unsewn. The three
 * builders work independently of each other, from counts, regions and thread names handed to them,
 * and match singular and plural to the count.
 */
#include "autodigitize/analyze/notes.hpp"

#include <algorithm>
#include <cstdio>

#include "autodigitize/analyze/parts.hpp"

namespace tavelo::autodigitize {

namespace {

// printf rounds the exact binary value with ties to even, as the notes are specified.
std::string fixed(double v, int decimals) {
  char buf[64];
  // snprintf cuts a text too long for the buffer instead of writing past it.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string count_text(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::vector<std::string> analysis_notes(std::uint64_t specks_merged, double speck_area, std::span<const Region> regions) {
  std::vector<std::string> out;
  std::uint64_t details = 0, lines = 0;
  for (const Region& r : regions) {
    // Skipped parts aren't counted. The two counts can't overlap, as they split at detail_width: a
    // run 0.4 mm wide is a detail, not also a line.
    if (r.kind != RegionKind::Skip && r.width < detail_width) ++details;
    if (r.kind == RegionKind::Run && r.width >= detail_width && r.width < run_width) ++lines;
  }
  if (specks_merged > 0) {
    const bool many = specks_merged != 1;
    out.push_back(count_text(specks_merged) + " speck" + (many ? "s" : "") + " under " + fixed(speck_area, 1) +
                  " mm\u00b2 took the colour around " + (many ? "them" : "it") + ".");
  }
  if (details > 0) {
    const bool many = details != 1;
    // The width is spelled out in the text, so it must be changed together with detail_width.
    out.push_back(count_text(details) + " detail" + (many ? "s" : "") + " under 0.5 mm wide " + (many ? "are" : "is") +
                  " too small to sew cleanly; " + (many ? "they're" : "it's") + " sewn as a single run.");
  }
  if (lines > 0) {
    const bool many = lines != 1;
    out.push_back(count_text(lines) + " line" + (many ? "s" : "") + " under " + fixed(run_width, 0) +
                  " mm wide " + (many ? "are" : "is") + " too narrow for satin, so " + (many ? "they're" : "it's") +
                  " sewn as runs along the middle.");
  }
  return out;
}

std::vector<std::string> dropped_notes(std::optional<ColourIndex> background, std::span<const ColourIndex> asked,
                                       std::span<const design::Thread> threads) {
  std::vector<std::string> out;
  auto name = [&](ColourIndex c) { return c < threads.size() ? threads[c].name : std::string("colour"); };
  for (std::size_t c = 0; c < threads.size(); ++c) {
    const auto colour = static_cast<ColourIndex>(c);
    // Tested before the asked list, so a colour that is both background and asked for gets one
    // note, the fabric one. An empty background equals no colour.
    if (background == colour) {
      out.push_back("The " + name(colour) + " round the artwork is taken as the fabric, so it isn't sewn.");
    } else if (std::find(asked.begin(), asked.end(), colour) != asked.end()) {
      out.push_back("The " + name(colour) + " isn't sewn, as asked.");
    }
  }
  return out;
}

std::optional<std::string> inner_paper_note(std::size_t open, std::size_t sewn, const std::string& name) {
  if (open == 0 && sewn == 0) return std::nullopt;
  auto places = [](std::size_t n) { return count_text(n) + (n == 1 ? " place" : " places"); };
  std::string out = "The " + name + " inside the artwork is ";
  // With 2 open, 1 sewn and the name White this reads: The White inside the artwork is left open
  // where it is a hole through it (2 places) and sewn where it is part of the subject (1 place).
  if (open > 0) out += "left open where it is a hole through it (" + places(open) + ")";
  if (open > 0 && sewn > 0) out += " and ";
  if (sewn > 0) out += "sewn where it is part of the subject (" + places(sewn) + ")";
  return out + ".";
}

}  // namespace tavelo::autodigitize
