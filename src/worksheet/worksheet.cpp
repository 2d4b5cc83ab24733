/*
 * Builds the printable HTML worksheet for a design: stitch preview, key figures, thread and needle
 * tables, pauses, notes and a checklist. make_sheet plans the needles, renders the preview to PNG
 * and hands both to html, which writes the page from top to bottom into one string. figures_of
 * reads the pattern and supplies the counts that html prints and estimate turns into minutes. Free
 * text from the design, job and pattern goes through esc before it enters the markup.
 */
#include "worksheet/worksheet.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "formats/cut_lines.hpp"
#include "formats/decimal.hpp"
#include "preview/preview.hpp"
#include "zorl/core/numeric.hpp"
#include "zorl/core/text.hpp"
#include "zorl/product/time.hpp"

#include <stb_image_write.h>

namespace tavelo::worksheet {

using design::Style;
using pattern::Cmd;

namespace {

// The markup below relies on these class names: sw for the thread dot, n for right-aligned
// numbers, pause for a highlighted row, warn for a needle that needs another thread. A name
// changed here must change there too. The check boxes come from the ::before rule, not from the
// list items.
constexpr std::string_view style_sheet =
    ":root{--ink:#1d2431;--dim:#5b6475;--rule:#d9dce3;--pause:#fff4d6}\n"
    "body{font:13px/1.45 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;color:var(--ink);"
    "margin:18mm 16mm}\n"
    "h1{font-size:22px;margin:0 0 2px}\n"
    "h2{font-size:14px;margin:18px 0 6px;padding-bottom:3px;border-bottom:1px solid var(--rule)}\n"
    ".sub{color:var(--dim);margin-bottom:12px}\n"
    ".top,.two{display:grid;grid-template-columns:1fr 1fr;gap:18px}\n"
    ".preview{border:1px solid var(--rule);border-radius:6px;max-width:100%}\n"
    "table{width:100%;border-collapse:collapse}\n"
    "th,td{text-align:left;vertical-align:top;padding:3px 6px;border-bottom:1px solid var(--rule)}\n"
    "th{color:var(--dim);font-weight:600}\n"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}\n"
    "tr.pause td{background:var(--pause)}\n"
    ".facts td:first-child{color:var(--dim);width:42%}\n"
    ".sw{display:inline-block;width:12px;height:12px;border-radius:50%;border:1px solid rgba(0,0,0,.25);"
    "vertical-align:-1px}\n"
    "small{color:var(--dim)}\n"
    "small.warn{color:#b0471b}\n"
    "ul.check{list-style:none;padding-left:0}\n"
    "ul.check li::before{content:\"\xE2\x98\x90  \"}\n"
    "@media print{body{margin:0}@page{margin:10mm}h2{break-after:avoid;page-break-after:avoid}"
    "tr{break-inside:avoid;page-break-inside:avoid}}\n";

// Finished markup, written out without escaping. Its closing div ends the column that html opens
// with the Pauses heading, so the two must be changed together.
constexpr std::string_view about_file =
    "<h2>About the file</h2><p><small>DST stores stitches and colour changes only: no thread colours and no "
    "separate stop command. On the machine's colour page, give each step the needle listed. Each pause is written "
    "as a colour change to the same needle, and the EOX runs straight on through same-needle steps unless the step "
    "has its Appliqu\xC3\xA9 flag set (the frame then moves out and the machine stops) or the job runs in A/M "
    "mode.</small></p></div>";

// These go into the page unescaped, so an ampersand or angle bracket would have to be written as
// an entity.
constexpr std::string_view check_items[] = {
    "Hooping straight and centred; design inside the hoop field",
    "Underlay holds the fabric flat; no puckering",
    "Outlines and borders line up with fills (no gaps)",
    "Satin edges full and even; small text legible",
    "Trims clean; no loose jump threads",
    "Pauses happen where listed; applique placement and cut line match",
};

constexpr std::string_view dash = "\xE2\x80\x94";  // an em dash for an empty value

// Three bytes make 24 bits, written as four characters of six bits each. One or two bytes at the
// end are filled out with zero bits and the output is padded with =: the byte 77 alone gives
// "TQ==", and 77, 97 give "TWE=".
std::string base64(std::span<const std::uint8_t> bytes) {
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    out += alphabet[v >> 6 & 63];
    out += alphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0u);
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    out += rest == 2 ? alphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// Each channel gives two digits, high half first, so small values keep their leading zero: 10, 0,
// 255 becomes #0a00ff.
std::string swatch(const design::Thread& t) {
  constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t c : {t.rgb.r, t.rgb.g, t.rgb.b}) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return "<span class=\"sw\" style=\"background:#" + hex + "\"></span>";
}


std::string plural(std::uint64_t n) { return n == 1 ? "" : "s"; }

// Every kind of line break becomes one <br>.
std::string with_breaks(std::string_view escaped) {
  // Expects text that is already escaped; escaping afterwards would turn the inserted tags into
  // visible text.
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\r' || c == '\n') {
      out += "<br>";
      // The line feed of a CR LF pair is skipped so that the pair gives one break.
      if (c == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// A caller's clock, when set, replaces the system clock, which makes the printed date repeatable.
// The date is in UTC, so near midnight it can differ from the local one.
std::string today(const formats::Clock& clock) {
  namespace time = zorl::product::time;
  return time::date_utc(time::to_unix(clock ? clock() : std::chrono::system_clock::now()));
}

// per_object holds one count for each design object in the design's order, so html can index it by
// the object's position.
struct Figures {
  std::uint64_t stitches = 0;
  std::uint64_t trims = 0;
  std::uint64_t changes = 0;
  std::uint64_t pauses = 0;
  double width_mm = 0.0;
  double height_mm = 0.0;
  std::vector<std::uint64_t> per_object;
};

Figures figures_of(const pattern::Pattern& pattern, std::size_t objects) {
  Figures f;
  std::uint64_t stops = 0;
  for (const auto& s : pattern.stitches) {
    switch (s.cmd) {
      case Cmd::Stitch: ++f.stitches; break;
      case Cmd::Trim: ++f.trims; break;
      case Cmd::ColorChange: ++f.changes; break;
      case Cmd::Stop: ++stops; break;
      case Cmd::Jump:
      case Cmd::End: break;
    }
  }
  // Stop commands and pause notes can differ in number, and the larger is used: one stop with two
  // notes counts as 2 pauses.
  f.pauses = std::max<std::uint64_t>(stops, pattern.pause_notes.size());
  const pattern::Bounds b = pattern.bounds();
  // Bounds are in tenths of a millimetre: −250 to 250 is 50 mm. Converting to double before
  // subtracting keeps the difference from overflowing an integer.
  f.width_mm = (static_cast<double>(b.max_x) - b.min_x) / 10.0;
  f.height_mm = (static_cast<double>(b.max_y) - b.min_y) / 10.0;
  f.per_object.assign(objects, 0);
  // Stitches past the end of metas have no known object, so they count in the total but not for an
  // object.
  const std::size_t n = std::min(pattern.stitches.size(), pattern.metas.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t o = pattern.metas[i].object;
    // An object number outside the design is skipped, as it would write past the end of
    // per_object.
    if (pattern.stitches[i].cmd == Cmd::Stitch && o < objects) ++f.per_object[o];
  }
  return f;
}

std::string size_text(double mm, Units units) {
  if (units == Units::Inches) return formats::decimal::fixed(mm / 25.4, 2) + " in";
  return formats::decimal::fixed(mm, 1) + " mm";
}

// Stitches, trims, thread changes and pauses in minutes: 4 s a trim, 18 s a colour
// change, 90 s a pause; rounded half away from zero.
std::uint64_t estimate(const Figures& f, std::uint32_t spm) {
  // A speed of 0 is treated as 1 to avoid dividing by zero.
  const double s = spm == 0 ? 1.0 : static_cast<double>(spm);
  // 8000 stitches at 800 a minute take 10 minutes; 15 trims add 1, 5 changes 1.5 and 1 pause 1.5,
  // which makes 14.
  const double minutes = static_cast<double>(f.stitches) / s + static_cast<double>(f.trims) * 4.0 / 60.0 +
                         static_cast<double>(f.changes) * 0.3 + static_cast<double>(f.pauses) * 1.5;
  return zorl::core::saturate_round<std::uint64_t>(minutes);
}

std::string or_dash(std::string_view text) { return text.empty() ? std::string(dash) : esc(text); }

// Notes are gathered as plain text and escaped once after joining, so a new entry must not carry
// markup or be escaped itself. An object with nothing to report gives an empty string.
std::string object_notes(const design::EmbObject& o) {
  std::vector<std::string> notes;
  if (o.seq.locked) notes.emplace_back("order locked");
  if (o.manual) notes.emplace_back("stitches edited by hand");
  if (o.seq.stop_after) notes.emplace_back("stop after");
  if (o.params.foam) notes.emplace_back("3D foam");
  if (o.style == Style::Satin && o.params.merrow) {
    const design::params::Merrow& m = *o.params.merrow;
    const std::string tail =
        "padding \xC3\x97" + std::to_string(m.padding) + ", overhang " + formats::decimal::fixed(m.overhang, 2) + " mm";
    if (m.look == design::params::MerrowLook::Wrap) {
      notes.push_back("faux merrow, wrap, " + tail);
    } else {
      // A lean that is infinite or not a number prints as 0; otherwise it is rounded to whole
      // degrees, so 12.6 prints as 13.
      const auto lean = std::isfinite(m.lean) ? zorl::core::saturate_round<std::int64_t>(m.lean) : 0;
      notes.push_back("faux merrow, rope " + std::to_string(lean) + "\xC2\xB0, " + tail);
    }
  }
  std::string out;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) out += ", ";
    out += notes[i];
  }
  return esc(out);
}

// One needle row's content: the planned thread against what is loaded.
std::string needle_cell(const std::optional<design::Thread>& planned, const std::string* loaded) {
  // A missing entry and an empty one both mean that nothing is known about the needle. The lines
  // below read *loaded only when this is true.
  const bool known = loaded && !loaded->empty();
  if (!planned) return known ? "<small>" + esc(*loaded) + " (not used)</small>" : "<small>" + std::string(dash) + "</small>";
  std::string out = swatch(*planned) + " " + esc(planned->name) + " " + esc(planned->code);
  if (!known) return out;
  // Only the thread's code is compared, ignoring case: a planned "ab12" matches a loaded "AB12",
  // but a loaded "Brand ab12" is shown as a change.
  if (!planned->code.empty() && zorl::core::ascii_iequals(planned->code, *loaded)) return out + " <small>loaded</small>";
  return out + " <small class=warn>change from " + esc(*loaded) + "</small>";
}

}  // namespace

std::string esc(std::string_view text) { return formats::xml(text); }

std::vector<std::uint8_t> preview_png(const pattern::Pattern& pattern, Rgb background) {
  const preview::Image image = preview::render(pattern, 6.0f, background);
  std::vector<std::uint8_t> out;
  // The encoder builds the whole file before handing it over in one piece, so a failure
  // leaves the output empty rather than cut short.
  const auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  };
  // Each pixel is 4 bytes and each row width * 4, with no padding. The encoder wants a plain
  // function pointer, so the sink captures nothing and the output vector travels through the
  // context argument.
  const int ok = stbi_write_png_to_func(sink, &out, static_cast<int>(image.width), static_cast<int>(image.height), 4,
                                        image.rgba.data(), static_cast<int>(image.width * 4));
  // The encoder returns 0 on failure. make_sheet still builds the page then, with no image data in
  // it.
  if (ok == 0) out.clear();
  return out;
}

// Tags opened in one call are often closed in a later one, so moving a section means checking its
// div pairs. The styles are inline and the picture is embedded as base64, so the page needs no
// other file.
std::string html(const WorksheetInput& in) {
  const design::Design& d = in.design;
  const Figures f = figures_of(in.pattern, d.objects.size());
  const std::string name = esc(d.name);
  std::string o;
  auto line = [&](std::string_view text) {
    o += text;
    o += '\n';
  };

  line("<!doctype html>");
  line("<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + name + " worksheet</title>");
  line("<style>");
  o += style_sheet;
  line("</style></head><body>");
  line("<h1>" + name + "</h1>");
  line("<div class=\"sub\">Revision " + std::to_string(d.info.revision) + ", " + today(in.clock) +
       (d.info.customer.empty() ? std::string() : ", for " + esc(d.info.customer)) + "</div>");
  line("<div class=\"top\">");
  line("  <img class=\"preview\" src=\"data:image/png;base64," + base64(in.png) + "\" alt=\"Stitch preview\">");
  line("  <table class=\"facts\">");
  auto fact = [&](std::string_view label, const std::string& value) {
    line("    <tr><td>" + std::string(label) + "</td><td>" + value + "</td></tr>");
  };
  fact("Machine file", esc(in.machine_file));
  fact("Machine", esc(in.machine));
  fact("Hoop", esc(d.hoop.name));
  fact("Design size", size_text(f.width_mm, in.units) + " \xC3\x97 " + size_text(f.height_mm, in.units));
  fact("Stitches", std::to_string(f.stitches));
  fact("Colour blocks", std::to_string(in.plan.size()) + " (" + std::to_string(f.changes) + " thread change" +
                            plural(f.changes) + ", " + std::to_string(f.pauses) + " pause" + plural(f.pauses) + ")");
  fact("Trims", std::to_string(f.trims));
  fact("Estimated time", "about " + std::to_string(estimate(f, in.spm)) + " min at " + std::to_string(in.spm) + " spm");
  fact("Fabric", or_dash(d.info.fabric));
  fact("Stabilizer", or_dash(d.info.stabilizer));
  line("  </table>");
  line("</div>");

  line("<h2>Sewing sequence and needles</h2>");
  line("<table><tr><th>#</th><th>Needle</th><th>Thread</th><th>Brand / code</th><th>Stitches</th>"
       "<th>Instruction</th></tr>");
  for (std::size_t i = 0; i < in.plan.size(); ++i) {
    const production::NeedleStop& step = in.plan[i];
    // The defaults serve a step without a thread: no dot, a dash for the name and an empty code
    // cell.
    std::string sw, thread_name = std::string(dash), brand_code;
    if (step.thread) {
      const design::Thread t = d.thread(*step.thread);
      sw = swatch(t);
      thread_name = esc(t.name);
      std::string joined = t.brand;
      // The space goes in only between two parts, so a missing brand or code leaves no stray
      // blank.
      if (!t.code.empty()) joined += (joined.empty() ? "" : " ") + t.code;
      brand_code = esc(joined);
    }
    const std::string instruction =
        step.note ? "<b>PAUSE</b> " + esc(*step.note) + ". Set the Appliqu\xC3\xA9 flag on this step." : "";
    line(std::string("<tr") + (step.note ? " class=pause" : "") + "><td>" + std::to_string(i + 1) +
         "</td><td class=n>" + std::to_string(step.needle) + "</td><td>" + sw + " " + thread_name + "</td><td>" +
         brand_code + "</td><td class=n>" + std::to_string(step.stitches) + "</td><td>" + instruction + "</td></tr>");
  }
  line("</table>");

  line("<div class=\"two\">");
  std::string needle_rows;
  const unsigned rows = std::max<unsigned>(in.needles, 1);
  for (unsigned k = 1; k <= rows; ++k) {
    std::optional<design::Thread> planned;
    // When several steps use one needle, the first decides the planned thread shown for it.
    const auto first = std::find_if(in.plan.begin(), in.plan.end(),
                                    [&](const production::NeedleStop& s) { return s.needle == k; });
    if (first != in.plan.end() && first->thread) planned = d.thread(*first->thread);
    // Needles count from 1 and the loaded list from 0. A needle past the end of the list passes
    // null.
    const std::string* loaded = k - 1 < in.loaded.size() ? &in.loaded[k - 1] : nullptr;
    needle_rows += "<tr><td class=n>" + std::to_string(k) + "</td><td>" + needle_cell(planned, loaded) + "</td></tr>\n";
  }
  line("<div><h2>Needle setup (" + std::to_string(in.needles) + " needles)</h2><table>" + needle_rows +
       "</table></div>");
  std::string pauses;
  for (std::size_t i = 0; i < in.pattern.pause_notes.size(); ++i) {
    pauses += "<li>Pause " + std::to_string(i + 1) + ": " + esc(in.pattern.pause_notes[i].text) + "</li>";
  }
  // The div opened here also holds the files and notes, and is closed at the end of about_file.
  line("<div><h2>Pauses</h2><ul>" + (pauses.empty() ? std::string("<li>None</li>") : pauses) + "</ul>");
  if (in.files) line("<h2>Files</h2><p><b>" + esc(*in.files) + "</b></p>");
  line("<h2>Notes</h2><p>" + (d.info.notes.empty() ? std::string(dash) : with_breaks(esc(d.info.notes))) + "</p>");
  line(about_file);
  line("</div>");

  line("<h2>Objects in sewing order</h2>");
  line("<table><tr><th>#</th><th>Object</th><th>Stitch type</th><th>Thread</th><th>Stitches</th><th>Notes</th></tr>");
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    const design::EmbObject& obj = d.objects[i];
    // Hidden objects are skipped but keep their number: with the second of three hidden, the rows
    // read 1 and 3.
    if (!obj.visible) continue;
    const design::Thread t = d.thread(obj.color);
    line("<tr><td class=n>" + std::to_string(i + 1) + "</td><td>" + esc(obj.name) + "</td><td>" +
         std::string(design::style_label(obj.style)) + "</td><td>" + swatch(t) + " " + esc(t.name) + "</td><td class=n>" +
         std::to_string(f.per_object[i]) + "</td><td>" + object_notes(obj) + "</td></tr>");
  }
  line("</table>");
  line("<h2>Sew-out check (pending until sewn)</h2>");
  std::string items;
  for (const std::string_view item : check_items) items += "<li>" + std::string(item) + "</li>";
  line("<ul class=\"check\">" + items + "</ul>");
  line("</body></html>");
  return o;
}

Sheet make_sheet(const design::Design& design, const pattern::Pattern& pattern, const SheetFor& job) {
  const production::Machine& machine = job.machine;
  const std::vector<production::NeedleStop> stops = production::needle_plan(design, pattern, machine.needles, job.loaded);
  Sheet sheet;
  // Takes the same arguments as needle_plan above; keep them alike, or the block needles and the
  // printed table would rest on different inputs.
  sheet.block_needles = production::block_needles(design, pattern, machine.needles, job.loaded);
  // Must be filled before html runs, which embeds it. The design's fabric colour becomes the
  // preview's background.
  sheet.png = preview_png(pattern, design.fabric);
  sheet.needles.reserve(stops.size());
  for (const production::NeedleStop& stop : stops) sheet.needles.push_back(stop.needle);
  sheet.html = html({
      .design = design,
      .pattern = pattern,
      .plan = stops,
      .machine = machine.label,
      .machine_file = job.machine_file,
      .png = sheet.png,
      .loaded = job.loaded,
      .spm = machine.spm,
      .needles = machine.needles,
      .units = job.units,
      .files = job.note,
      .clock = job.clock,
  });
  return sheet;
}

}  // namespace tavelo::worksheet
