/*
 * Lower-cases a label's first character through the shared casing helper, leaving the rest alone.
 */
#include "app/state/properties/properties_notice.hpp"

#include "app/state/documents/first_case.hpp"

namespace tavelo::app {
namespace properties {

std::string lower_first(std::string_view text) { return first_cased(text, LetterCase::Lower); }

}  // namespace properties
}  // namespace tavelo::app
