#include "app/state/production/personalize_form.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "design/lettering.hpp"
#include "formats/formats.hpp"
#include "production/presets.hpp"

namespace tavelo::app {

namespace personalize_form {

std::string placeholder(std::string_view field) { return fmt::format("{{{}}}", field); }

bool has_field(const design::Design& design, std::string_view placeholder) {
  return std::ranges::any_of(design.objects, [&](const design::EmbObject& o) {
    const auto* text = std::get_if<design::Text>(&o.shape.as_variant());
    return text != nullptr && text->lettering().text.find(placeholder) != std::string::npos;
  });
}

std::size_t name_count(std::string_view names) {
  // The grid and the files split the list themselves; counting with the same function
  // keeps the sheet's number the number of copies they make.
  const std::string whole(names);
  return export_names_of(std::span(&whole, 1)).size();
}

View view(const App& app) {
  const SheetForms::Personalize& form = sheet_forms(app).personalize;
  View v;
  v.placeholder = placeholder(form.field);
  v.has_field = has_field(app.front.design, v.placeholder);
  v.missing = fmt::format("No lettering contains {} yet.", v.placeholder);
  v.add_label = fmt::format("Add a {} lettering", v.placeholder);
  v.names = name_count(form.names);
  v.count = fmt::format("{} name{}.", v.names, v.names == 1 ? "" : "s");
  v.ready = v.has_field && v.names > 0;
  if (!v.has_field) {
    v.not_ready = "Add lettering with the field first.";
  } else if (v.names == 0) {
    v.not_ready = "Add some names first.";
  }
  v.files_label = fmt::format("One {} file per name\u2026", upper_ext(app.export_format()));
  return v;
}

void add_lettering(App& app) {
  const std::vector<production::SavedStyle> styles = production::builtin_styles();
  // The second built-in style is the satin made for lettering of name size.
  const production::SavedStyle& style = styles.at(1);
  design::Design& design = app.front.design;
  const ObjectId id = design.add_with(design::Text{design::Lettering::make("{name}", {0.0, 0.0}, 10.0)}, style.style,
                                      style.params, app.front.new_color);
  // The text follows the field name the person typed, not the usual "{name}".
  if (design::EmbObject* object = design.get(id)) {
    if (auto* text = std::get_if<design::Text>(&object->shape.as_variant())) {
      text->lettering().text = placeholder(sheet_forms(app).personalize.field);
    }
    object->invalidate();
  }
  app.front.selection = {id};
  app.mark_changed();
}

}  // namespace personalize_form
}  // namespace tavelo::app
