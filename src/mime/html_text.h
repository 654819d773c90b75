#pragma once

#include <string>
#include <string_view>

namespace dorvane::mime {

// The readable text of an HTML body (UTF-8 in, UTF-8 out): tags dropped, block elements
// and <br> as line breaks, script and style left out, character references decoded. For
// showing an HTML-only message on a terminal; no layout beyond the line breaks.
std::string HtmlToText(std::string_view html);

}  // namespace dorvane::mime
