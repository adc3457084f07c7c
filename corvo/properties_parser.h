// Reads the text of a .properties file (UTF-8) into key/value pairs.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace corvo {

using PropertyMap = std::map<std::u16string, std::u16string>;

// The usual .properties rules: lines end at \n, \r or \r\n; blank lines and
// lines starting with '#' or '!' (after spaces) are skipped; the key ends at
// the first unescaped '=', ':' or space, and one '=' or ':' with spaces
// around it separates it from the value; a line ending in an odd number of
// backslashes continues on the next line, whose leading spaces are dropped;
// escapes \t \n \r \f, \uXXXX, and backslash before any other character for
// that character. A \u not followed by four hex digits is kept as written so
// no text is lost. Bytes that are not UTF-8 become U+FFFD; a leading byte
// order mark is skipped. A key given twice keeps its last value.
void ParseProperties(std::string_view utf8, PropertyMap& out);

}  // namespace corvo
