// The one place where the forms of the design's small records are compiled: the
// hand-written parts of those forms and the entry points of every root among them.
#include "design/records_json.hpp"

#include <string>

#include "design/records_form.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::core::json {

namespace utf8 = zorl::core::utf8;

// The font name is checked as it is written: text that is not UTF-8 is stored repaired.
Status Form<tavelo::design::Lettering>::storable(const T& v) {
  if (auto st = zorl::core::json::Record<T>::storable(v); !st) return st;
  if (v.font) {
    if (utf8::valid(*v.font)) return tavelo::design::check_font_name(*v.font);
    return tavelo::design::check_font_name(utf8::lossy(*v.font));
  }
  return {};
}

Status Form<tavelo::design::Lettering>::read(Reader& in, T& out) {
  T tmp;
  if (auto st = zorl::core::json::Record<T>::read(in, tmp); !st) return st;
  if (tmp.font) {
    if (auto st = tavelo::design::check_font_name(*tmp.font); !st) return st;
  }
  out = std::move(tmp);
  return {};
}

}  // namespace zorl::core::json

ZORL_JSON_DEFINE_ROOT(tavelo::design::Thread);
ZORL_JSON_DEFINE_ROOT(tavelo::design::Hoop);
ZORL_JSON_DEFINE_ROOT(tavelo::design::Backdrop);
ZORL_JSON_DEFINE_ROOT(tavelo::design::Production);
ZORL_JSON_DEFINE_ROOT(tavelo::design::Guide);
ZORL_JSON_DEFINE_ROOT(tavelo::design::StageGroup);
ZORL_JSON_DEFINE_ROOT(tavelo::design::Role);
ZORL_JSON_DEFINE_ROOT(tavelo::design::ManualStitch);
ZORL_JSON_DEFINE_ROOT(tavelo::design::OffsetLink);
ZORL_JSON_DEFINE_ROOT(tavelo::design::ArrayLayout);
ZORL_JSON_DEFINE_ROOT(tavelo::design::ArrayRec);
ZORL_JSON_DEFINE_ROOT(tavelo::design::GlyphAdjust);
ZORL_JSON_DEFINE_ROOT(tavelo::design::Lettering);
