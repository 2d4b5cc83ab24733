/*
 * Supplies the built-in hoop list, tests whether a point lies in a hoop, and works out which
 * copies of an array get sewn. The functions share no state: each works from its arguments and the
 * record it is called on.
 */
#include "design/records.hpp"

#include <algorithm>
#include <cmath>

namespace tavelo::design {

Thread Thread::make(std::string name, Rgb rgb) { return Thread{std::move(name), rgb, {}, {}, 0}; }

std::vector<Hoop> hoop_presets() {
  using enum HoopShape;
  // The cap hoop is 130 wide and 60 high, the reverse of the numbers in its name.
  return {
      {"4×4 in (100×100)", 100, 100, Rect},
      {"5×7 in (130×180)", 130, 180, Rect},
      {"6×10 in (160×260)", 160, 260, Rect},
      {"8×8 in (200×200)", 200, 200, Rect},
      {"8×12 in (200×300)", 200, 300, Rect},
      {"Round 4 in (100)", 100, 100, Round},
      {"Round 6 in (150)", 150, 150, Round},
      {"Oval 5×7 in (130×180)", 130, 180, Round},
      {"Cap (60×130)", 130, 60, Cap},
      {"Large 360×200", 360, 200, Rect},
      {"Poolin EOX large frame (500×320)", 500, 320, Rect},
      {"Poolin EOC05 (100×234)", 100, 234, Rect},
      {"Poolin EOC06 (200×280)", 200, 280, Rect},
      {"Poolin EOC07 (200×380)", 200, 380, Rect},
      {"Poolin EOX C6 (60 round)", 60, 60, Round},
      {"Poolin EOX C9 (90 round)", 90, 90, Round},
      {"Poolin EOX C12 (120 round)", 120, 120, Round},
      {"Poolin EOX C18 (180 round)", 180, 180, Round},
      {"Poolin EOX C26 (260×260)", 260, 260, Rect},
      {"Poolin EOX Cmax (360×360)", 360, 360, Rect},
      {"Poolin EOX cap front (280×55)", 280, 55, Cap},
  };
}

bool Hoop::fits_point(geom::Pt p, geom::Pt centre) const {
  const double dx = p.x - centre.x;
  const double dy = p.y - centre.y;
  const double w = width / 2.0;
  const double h = height / 2.0;
  if (shape == HoopShape::Round) {
    // Scaling by the half sizes turns circle and oval alike into a unit circle. In the 130×180
    // oval, (65, 0) from the centre gives 1 and fits, while (65, 90) gives 2 and does not.
    const double u = dx / w;
    const double v = dy / h;
    return u * u + v * v <= 1.000001;
  }
  return std::abs(dx) <= w + 1e-6 && std::abs(dy) <= h + 1e-6;
}

std::vector<std::size_t> ArrayRec::sewn() const {
  std::vector<std::size_t> out;
  out.reserve(offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // Copy 0 is accepted before the list is searched, and skipped indexes past the end match
    // nothing: four offsets with skipped {0, 2, 9} give {0, 1, 3}.
    if (i == 0 || std::find(skipped.begin(), skipped.end(), i) == skipped.end()) out.push_back(i);
  }
  return out;
}

}  // namespace tavelo::design
