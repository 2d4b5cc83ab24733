// GEOS, the independent reference the polygon module's tests and benchmarks compare with:
// one context and the module's rings and lines built as GEOS geometry.
#pragma once

#include <geos_c.h>

#include <cstddef>
#include <limits>
#include <vector>

#include "geom/geom.hpp"

namespace test_support {

class Geos {
 public:
  using Pt = tavelo::geom::Pt;
  using Ring = tavelo::geom::Ring;
  using Rings = tavelo::geom::Rings;

  Geos() : ctx_(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(ctx_); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  GEOSContextHandle_t ctx() const { return ctx_; }

  // The ring closed by repeating its first point, as GEOS wants it.
  GEOSGeometry* ring(const Ring& r) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(r.size() + 1), 2);
    for (std::size_t i = 0; i <= r.size(); ++i) {
      const Pt p = r[i % r.size()];
      GEOSCoordSeq_setXY_r(ctx_, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    return GEOSGeom_createLinearRing_r(ctx_, seq);
  }
  // The outer ring first, then its holes.
  GEOSGeometry* polygon(const Rings& rings) const {
    std::vector<GEOSGeometry*> holes;
    for (std::size_t i = 1; i < rings.size(); ++i) holes.push_back(ring(rings[i]));
    return GEOSGeom_createPolygon_r(ctx_, ring(rings[0]), holes.data(), static_cast<unsigned>(holes.size()));
  }
  // One polygon per shape (a valid outer ring and holes inside it), as one multipolygon.
  GEOSGeometry* polygons(const std::vector<Rings>& shapes) const {
    std::vector<GEOSGeometry*> polys;
    for (const Rings& s : shapes) polys.push_back(polygon(s));
    return GEOSGeom_createCollection_r(ctx_, GEOS_MULTIPOLYGON, polys.data(), static_cast<unsigned>(polys.size()));
  }
  // Every ring a polygon of its own, overlaps and all.
  GEOSGeometry* collection(const Rings& rings) const {
    std::vector<GEOSGeometry*> polys;
    for (const Ring& r : rings) polys.push_back(GEOSGeom_createPolygon_r(ctx_, ring(r), nullptr, 0));
    return GEOSGeom_createCollection_r(ctx_, GEOS_GEOMETRYCOLLECTION, polys.data(), static_cast<unsigned>(polys.size()));
  }
  GEOSGeometry* line(const std::vector<Pt>& l) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(l.size()), 2);
    for (std::size_t i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(ctx_, seq, static_cast<unsigned>(i), l[i].x, l[i].y);
    return GEOSGeom_createLineString_r(ctx_, seq);
  }
  void destroy(GEOSGeometry* g) const { GEOSGeom_destroy_r(ctx_, g); }

  // The measures below take the geometry and destroy it.
  double area(GEOSGeometry* g) const {
    double a = std::numeric_limits<double>::quiet_NaN();
    GEOSArea_r(ctx_, g, &a);
    destroy(g);
    return a;
  }
  double length(GEOSGeometry* g) const {
    double a = std::numeric_limits<double>::quiet_NaN();
    GEOSLength_r(ctx_, g, &a);
    destroy(g);
    return a;
  }
  // A buffer with round arcs of 32 segments per quarter circle, about the module's step.
  GEOSGeometry* buffer(GEOSGeometry* g, double d, int join, int cap, double mitre) const {
    GEOSBufferParams* p = GEOSBufferParams_create_r(ctx_);
    GEOSBufferParams_setJoinStyle_r(ctx_, p, join);
    GEOSBufferParams_setEndCapStyle_r(ctx_, p, cap);
    GEOSBufferParams_setMitreLimit_r(ctx_, p, mitre);
    GEOSBufferParams_setQuadrantSegments_r(ctx_, p, 32);
    GEOSGeometry* out = GEOSBufferWithParams_r(ctx_, g, p, d);
    GEOSBufferParams_destroy_r(ctx_, p);
    destroy(g);
    return out;
  }

 private:
  GEOSContextHandle_t ctx_;
};

}  // namespace test_support
