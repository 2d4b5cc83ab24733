#include "stitch/fill/fill.hpp"

namespace tavelo::stitch::fill {

std::vector<double> Rows::positions(double low, double high, bool satin) const {
  (void)low;
  (void)high;
  (void)satin;
  return {};
}

std::vector<Section> scan(const Rings& rings, double angle, const Rows& rows, double extend, double max_step,
                          bool satin, bool ordered) {
  (void)rings;
  (void)angle;
  (void)rows;
  (void)extend;
  (void)max_step;
  (void)satin;
  (void)ordered;
  return {};
}

Ring chain_area(std::span<const Span> spans, double margin) {
  (void)spans;
  (void)margin;
  return {};
}

std::vector<Order> order_sections(std::span<const SectionRecord> records, std::span<const Section> spans) {
  (void)spans;
  Order identity;
  for (std::size_t i = 0; i < records.size(); ++i) identity.push_back({i, 0});
  return {identity};
}

std::vector<std::pair<std::vector<Pt>, Ring>> order_with(std::vector<std::pair<std::vector<Pt>, Ring>> items) {
  return items;
}

std::vector<std::vector<Item>> fill(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                    double extend, bool satin, bool ordered) {
  (void)rings;
  (void)params;
  (void)angle;
  (void)rows;
  (void)extend;
  (void)satin;
  (void)ordered;
  return {{}};
}

std::vector<std::vector<Pt>> tatami(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                    double extend) {
  (void)rings;
  (void)params;
  (void)angle;
  (void)rows;
  (void)extend;
  return {};
}

std::vector<std::vector<Pt>> satin(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                   double extend) {
  (void)rings;
  (void)params;
  (void)angle;
  (void)rows;
  (void)extend;
  return {};
}

std::vector<std::vector<Pt>> centre_walks(const Rings& rings, double angle, double spacing, double stitch_len) {
  (void)rings;
  (void)angle;
  (void)spacing;
  (void)stitch_len;
  return {};
}

}  // namespace tavelo::stitch::fill
