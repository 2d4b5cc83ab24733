// JSON entry points of the design's small records (threads, hoops, guides, roles, links,
// arrays, lettering); light to include. The forms are in records_form.hpp, compiled once
// in records_json.cpp.
#pragma once

#include "design/lettering.hpp"
#include "design/records.hpp"
#include "zorl/core/json.hpp"

ZORL_JSON_DECLARE_ROOT(tavelo::design::Thread);
ZORL_JSON_DECLARE_ROOT(tavelo::design::Hoop);
ZORL_JSON_DECLARE_ROOT(tavelo::design::Backdrop);
ZORL_JSON_DECLARE_ROOT(tavelo::design::Production);
ZORL_JSON_DECLARE_ROOT(tavelo::design::Guide);
ZORL_JSON_DECLARE_ROOT(tavelo::design::StageGroup);
ZORL_JSON_DECLARE_ROOT(tavelo::design::Role);
ZORL_JSON_DECLARE_ROOT(tavelo::design::ManualStitch);
ZORL_JSON_DECLARE_ROOT(tavelo::design::OffsetLink);
ZORL_JSON_DECLARE_ROOT(tavelo::design::ArrayLayout);
ZORL_JSON_DECLARE_ROOT(tavelo::design::ArrayRec);
ZORL_JSON_DECLARE_ROOT(tavelo::design::GlyphAdjust);
ZORL_JSON_DECLARE_ROOT(tavelo::design::Lettering);
