// The known job the worksheet tests, the page check and the screenshot script all use:
// a small design of three threads with a pause, a hidden object and an applique, its
// stitch list built by hand, and a fixed date.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "worksheet/worksheet.hpp"
#include "production/production.hpp"

namespace tavelo::worksheet::sample {

// 2026-03-04 05:06:07 UTC.
inline std::chrono::system_clock::time_point fixed_clock() {
  using namespace std::chrono;
  return sys_days{year{2026} / 3 / 4} + hours{5} + minutes{6} + seconds{7};
}

struct Job {
  design::Design design;
  pattern::Pattern pattern;
  std::vector<std::string> loaded;
  std::vector<production::NeedleStop> plan;
  std::vector<std::uint8_t> png;
  production::Machine machine;

  // The braces fill WorksheetInput by position, so the order here must follow its fields. The
  // nullopt is the files note, which leaves the Files section off the page, and the clock goes in
  // as a function.
  WorksheetInput input() const {
    return {design,  pattern, plan,          machine.label, "sunrise.dst", png, loaded, machine.spm,
            machine.needles, Units::Millimetres, std::nullopt, fixed_clock};
  }
};

inline std::vector<design::Node> corners(const std::vector<geom::Pt>& pts) { return design::paths::corners(pts); }

inline Job job() {
  using design::Style;
  using pattern::Cmd;
  // The order of the steps below matters: the colours are copied from the finished threads, and
  // the needle plan and picture are made from the finished stitch list.
  Job j;
  design::Design& d = j.design;
  d = design::Design::make_default();
  d.name = "Sunrise <Tote>";
  // The two escaped bytes are the UTF-8 multiplication sign; the space after them ends the hex
  // escape.
  d.hoop.name = "Test hoop 100 \xC3\x97 100";
  d.hoop.width = 100.0;
  d.hoop.height = 100.0;
  d.info.revision = 3;
  d.info.customer = "Ann & \"Co\"";
  d.info.fabric = "Canvas, 10 oz";
  d.info.notes = "Use a 75/11 needle <sharp>\nPress after\nShip on Monday's van";
  d.threads = {design::Thread::make("Poppy", {0xED, 0x17, 0x1F}), design::Thread::make("Sky", {0x0A, 0x55, 0xA3}),
               design::Thread::make("Gold", {0xF0, 0xC0, 0x20})};
  // The threads cover three ways to name a colour: brand and code, code alone, and brand alone.
  d.threads[0].code = "1747";
  d.threads[0].brand = "Madeira";
  d.threads[1].code = "1801";
  d.threads[2].brand = "Isacord";
  // The helper below returns references into this list. Six objects are added, so room for eight
  // keeps those references valid while it grows.
  d.objects.reserve(8);

  auto add = [&](design::Shape shape, Style style, std::size_t thread, const char* name) -> design::EmbObject& {
    design::EmbObject& o = *d.get(d.add(std::move(shape), style, ThreadIndex{thread}));
    o.name = name;
    return o;
  };
  design::EmbObject& sun = add(design::Path{corners({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true}, Style::Satin, 0,
                               "Sun \"rays\"");
  sun.seq.locked = true;
  sun.seq.stop_after = true;
  // The page rounds the 30.4 degree lean to 30.
  sun.params.merrow = design::params::Merrow{design::params::MerrowLook::Rope, 30.4, 3, 0.25};
  // This object takes number 2 but gets no row, so the page's object numbers go from 1 to 3.
  add(design::Path{corners({{0, 0}, {5, 5}}), false}, Style::Run, 1, "Hidden").visible = false;
  add(design::Area{{corners({{20, 0}, {30, 0}, {30, 20.5}, {20, 20.5}})}}, Style::Tatami, 1, "Sea").params.foam = true;
  add(design::Path{corners({{25, 10}, {26, 10}}), false}, Style::Run, 2, "Stars").manual =
      std::vector<design::ManualStitch>{{{25, 10}, design::ManualCmd::Stitch}, {{26, 10}, design::ManualCmd::Stitch}};
  add(design::Area{{corners({{-20, -10}, {0, -10}, {0, 10}, {-20, 10}})}}, Style::Applique, 0, "Felt patch")
      .params.applique.cut_offset = 1.5;
  add(design::Path{corners({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}}), true}, Style::Run, 0, "Cut edge")
      .set_role(design::RoleKind::CutLine);

  constexpr std::uint32_t none = pattern::no_object;
  struct Row {
    std::int32_t x, y;
    Cmd cmd;
    std::uint32_t object;
  };
  // Coordinates are tenths of a millimetre: 300 by 205 prints as 30.0 mm × 20.5 mm. The last
  // column is a zero-based object index. The pause and the two colour changes cut the 12 stitches
  // into blocks of 5, 2, 3 and 2.
  const Row rows[] = {
      {0, 0, Cmd::Jump, none},       {0, 0, Cmd::Stitch, none},    {100, 0, Cmd::Stitch, 0},
      {100, 100, Cmd::Stitch, 0},    {0, 100, Cmd::Stitch, 0},     {0, 0, Cmd::Stitch, 0},
      {0, 0, Cmd::Trim, none},       {0, 0, Cmd::Stop, 0},         {50, 50, Cmd::Jump, none},
      {50, 50, Cmd::Stitch, 0},      {150, 50, Cmd::Stitch, 0},    {150, 50, Cmd::Trim, none},
      {150, 50, Cmd::ColorChange, none}, {200, 0, Cmd::Jump, none}, {200, 0, Cmd::Stitch, 2},
      {300, 0, Cmd::Stitch, 2},      {300, 205, Cmd::Stitch, 2},   {300, 205, Cmd::Trim, none},
      {300, 205, Cmd::ColorChange, none}, {250, 100, Cmd::Jump, none}, {250, 100, Cmd::Stitch, 3},
      {260, 100, Cmd::Stitch, 3},    {260, 100, Cmd::End, none},
  };
  for (const Row& r : rows) {
    j.pattern.stitches.push_back({r.x, r.y, r.cmd});
    // Each stitch gets one meta at the same index, so the two lists must grow together.
    j.pattern.metas.push_back({r.object, r.object == none ? pattern::kind_travel : StitchKind{}});
  }
  for (const design::Thread& t : d.threads) j.pattern.colours.push_back({t.rgb, t.name});
  j.pattern.threads = {0, 1, 2};
  // The 7 is the index of the Stop in the rows above; a row put in before it means changing this
  // number too.
  j.pattern.pause_notes = {{7, "Place the felt <2 mm>"}};

  j.machine = production::machines()[0];
  // Entry i is the code on needle i + 1. The first two match the plan, the third differs from
  // Gold, which has no code, and the fourth sits on an unused needle.
  j.loaded = {"1747", "1801", "2250", "1000"};
  j.plan = production::needle_plan(d, j.pattern, j.machine.needles, j.loaded);
  j.png = preview_png(j.pattern, d.fabric);
  return j;
}

}  // namespace tavelo::worksheet::sample
