/*
 * Decodes 8-bit sRGB to linear light in one helper from which both the Oklab and the CIELAB
 * conversions start; Oklab alone has a way back, through encode. The delta_e overloads chain
 * cielab into ciede2000, while nearest compares plain Oklab floats. Nothing here keeps state, so
 * equal inputs give equal results.
 */
#include "color/color.hpp"

#include <cmath>
#include <limits>

#include "zorl/core/numeric.hpp"

namespace tavelo::color {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 180.0 / kPi;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr double k25Pow7 = 6103515625.0;

// IEC 61966-2-1 decoding of one 8-bit channel.
double linear(std::uint8_t c) noexcept {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Clamps, applies the sRGB curve and rounds: linear 0.5 becomes about 0.7354, then 187.5, then
// 188.
std::uint8_t encode(double linear_value) noexcept {
  // fmax/fmin rather than std::clamp: a NaN channel lands on 0 instead of reaching the cast.
  const double v = std::fmin(std::fmax(linear_value, 0.0), 1.0);
  const double e = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  const long c = zorl::core::saturate_round<long>(e * 255.0);
  return static_cast<std::uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c);
}

// The exact CIE constants; the rounded 0.008856 and 903.3 leave a step in L* near black.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// The cube root and the straight line meet at kEpsilon, where both give 6/29, so L* has no jump
// there. Changing one constant without the other would break that.
double lab_f(double t) noexcept { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }

double pow7(double x) noexcept {
  const double x2 = x * x;
  const double x3 = x2 * x;
  return x3 * x3 * x;
}

double sq(double x) noexcept { return x * x; }

// Hue angle in degrees in [0, 360); 0 for the neutral axis, where atan2(±0, -0) would give 180.
double hue_deg(double b, double a_prime) noexcept {
  if (a_prime == 0.0 && b == 0.0) return 0.0;
  // atan2 answers between -180 and 180, so negative angles are lifted by a full turn: -90 becomes
  // 270.
  double h = std::fmod(std::atan2(b, a_prime) * kDegPerRad, 360.0);
  if (h < 0.0) h += 360.0;
  return h;
}

}  // namespace

Oklab oklab(Rgb rgb) noexcept {
  const double r = linear(rgb.r);
  const double g = linear(rgb.g);
  const double b = linear(rgb.b);
  // The weights of each mix sum to 1 up to rounding, so a grey gives three equal roots and lands
  // with a and b near 0. The work is done in double and narrowed to float only in the result.
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {static_cast<float>(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s),
          static_cast<float>(1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s),
          static_cast<float>(0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)};
}

Rgb oklab_to_rgb(Oklab lab) noexcept {
  const double L = lab.l;
  const double a = lab.a;
  const double b = lab.b;
  const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
  const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
  const double s_ = L - 0.0894841775 * a - 1.2914855480 * b;
  // Cubing undoes the cube roots and keeps the sign, so an out-of-gamut colour can give a negative
  // channel, which encode clips to 0.
  const double l = l_ * l_ * l_;
  const double m = m_ * m_ * m_;
  const double s = s_ * s_ * s_;
  return {encode(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
          encode(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
          encode(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

Lab cielab(Rgb rgb) noexcept {
  const double r = linear(rgb.r);
  const double g = linear(rgb.g);
  const double b = linear(rgb.b);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  // Dividing by the white point makes white give 1 in all three terms, hence L* 100 and a, b near
  // 0. White already has y = 1, so y needs no division.
  const double fx = lab_f(x / 0.95047);
  const double fy = lab_f(y);
  const double fz = lab_f(z / 1.08883);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab cielab(std::uint32_t packed) noexcept { return cielab(unpack(packed)); }

double ciede2000(const Lab& lab1, const Lab& lab2) noexcept {
  const double c1 = std::hypot(lab1.a, lab1.b);
  const double c2 = std::hypot(lab2.a, lab2.b);
  const double c_mean7 = pow7((c1 + c2) / 2.0);
  // Stretches the a axis for dull colours: g is 0.5 at zero chroma and falls towards 0 as chroma
  // grows.
  const double g = 0.5 * (1.0 - std::sqrt(c_mean7 / (c_mean7 + k25Pow7)));
  const double a1p = lab1.a * (1.0 + g);
  const double a2p = lab2.a * (1.0 + g);
  const double c1p = std::hypot(a1p, lab1.b);
  const double c2p = std::hypot(a2p, lab2.b);
  const double h1p = hue_deg(lab1.b, a1p);
  const double h2p = hue_deg(lab2.b, a2p);

  const double dl = lab2.l - lab1.l;
  const double dc = c2p - c1p;

  double dh_big = 0.0;
  double h_mean = 0.0;
  const double cc = c1p * c2p;
  if (cc == 0.0) {
    // One colour is neutral: its hue means nothing, so the other's hue (the sum) is the mean.
    h_mean = h1p + h2p;
  } else {
    double dh = h2p - h1p;
    // Takes the short way round the hue circle: from 350 to 10 the difference is -340, which
    // becomes 20.
    if (std::fabs(dh) > 180.0) dh += dh > 180.0 ? -360.0 : 360.0;
    dh_big = 2.0 * std::sqrt(cc) * std::sin(dh / 2.0 * kRadPerDeg);
    const double sum = h1p + h2p;
    if (std::fabs(h1p - h2p) <= 180.0) {
      h_mean = sum / 2.0;
    } else if (sum < 360.0) {
      // The mean also has to lie on the short arc: 350 and 5 sum to 355 and give 357.5, not 177.5
      // on the far side. 350 and 10 sum to 360 and take the last branch, giving 0.
      h_mean = (sum + 360.0) / 2.0;
    } else {
      h_mean = (sum - 360.0) / 2.0;
    }
  }

  const double l_mean = (lab1.l + lab2.l) / 2.0;
  const double cp_mean = (c1p + c2p) / 2.0;
  const double t = 1.0 - 0.17 * std::cos((h_mean - 30.0) * kRadPerDeg) + 0.24 * std::cos(2.0 * h_mean * kRadPerDeg) +
                   0.32 * std::cos((3.0 * h_mean + 6.0) * kRadPerDeg) -
                   0.20 * std::cos((4.0 * h_mean - 63.0) * kRadPerDeg);
  // A bump centred on hue 275, in the blues: 30 degrees at the centre and about 11 at 25 degrees
  // away. It drives the rotation term r_t, which fades out for other hues.
  const double d_theta = 30.0 * std::exp(-sq((h_mean - 275.0) / 25.0));
  const double cp_mean7 = pow7(cp_mean);
  const double r_c = 2.0 * std::sqrt(cp_mean7 / (cp_mean7 + k25Pow7));
  const double l50 = sq(l_mean - 50.0);
  // Lightness differences count in full at a mean of 50 and less towards either end: at 0 or 100
  // the divisor is about 1.75.
  const double s_l = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double s_c = 1.0 + 0.045 * cp_mean;
  const double s_h = 1.0 + 0.015 * cp_mean * t;
  const double r_t = -std::sin(2.0 * d_theta * kRadPerDeg) * r_c;

  const double tl = dl / s_l;
  const double tc = dc / s_c;
  const double th = dh_big / s_h;
  // r_t stays within -2 and 2, so the cross term cannot outweigh tc² + th² and, rounding aside,
  // the root's argument is not negative.
  return std::sqrt(tl * tl + tc * tc + th * th + r_t * tc * th);
}

double delta_e(Rgb first, Rgb second) noexcept { return ciede2000(cielab(first), cielab(second)); }

double delta_e(std::uint32_t first, std::uint32_t second) noexcept {
  return ciede2000(cielab(first), cielab(second));
}

std::size_t nearest(std::span<const Oklab> centres, Oklab lab) noexcept {
  std::size_t best = 0;
  float best_d = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < centres.size(); ++i) {
    const float dl = centres[i].l - lab.l;
    const float da = centres[i].a - lab.a;
    const float db = centres[i].b - lab.b;
    // Adds in the same order as dist2. Float sums depend on the grouping, and ties are settled on
    // the exact result.
    const float d = (dl * dl + da * da) + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace tavelo::color
