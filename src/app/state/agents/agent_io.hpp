// How an agent's export picks its format: from a "format" it names, else from the
// extension of the path it gives, else from the Export sheet. The rest of the agents'
// file commands lives on `App` (`export_for_agent`, `import_artwork_for_agent`).
#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "formats/formats.hpp"

namespace tavelo::app {
namespace agent_io {

// The format the extension of the path's file name names: the text after its last dot
// (a leading dot does not count), valid UTF-8 and three letters in any case. None for a
// missing or unknown extension.
std::optional<formats::Format> format_of_path(std::string_view path);

// The format to write: `requested` when it names one (and the path's extension, when it
// names one too, agrees), else the path's, else `chosen`. A requested text that is no
// format, or disagrees with the path's, is one sentence.
Result<formats::Format> export_format(std::string_view path, std::optional<std::string_view> requested,
                                      formats::Format chosen);

}  // namespace agent_io
}  // namespace tavelo::app
