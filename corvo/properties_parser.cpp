/*
 * Turns properties text into map entries in stages: the UTF-8 input is converted to UTF-16, cut
 * into physical lines, joined into logical lines, split into key and value, and then unescaped.
 * Unescaping comes last because the split needs the backslashes to tell an escaped separator from
 * a real one. Entries are added to the caller's map, which is not cleared first.
 */
#include "corvo/properties_parser.h"

#include "host/qv_strings.h"

namespace corvo {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\f'; }

int Hex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::u16string Unescape(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // A backslash with nothing after it stands for itself.
    if (c != u'\\' || i + 1 == s.size()) {
      out += c;
      continue;
    }
    char16_t e = s[++i];
    switch (e) {
      case u't': out += u'\t'; break;
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u'f': out += u'\f'; break;
      case u'u': {
        char16_t v = 0;
        size_t k = 0;
        for (; k < 4 && i + 1 + k < s.size(); ++k) {
          int d = Hex(s[i + 1 + k]);
          if (d < 0) break;
          v = static_cast<char16_t>((v << 4) | d);
        }
        if (k == 4) {
          out += v;
          i += 4;
        } else {
          out += u"\\u";  // malformed: keep it as written
        }
        break;
      }
      default: out += e; break;
    }
  }
  return out;
}

// Whether the run ends in an odd number of backslashes (a continuation).
bool EndsInContinuation(std::u16string_view line) {
  size_t n = 0;
  while (n < line.size() && line[line.size() - 1 - n] == u'\\') ++n;
  // Backslashes pair up as escaped backslashes, so two at the end are data, while three are one
  // escaped backslash and a continuation.
  return n % 2 == 1;
}

void ParseLogicalLine(std::u16string_view line, PropertyMap& out) {
  size_t i = 0;
  std::u16string_view key;
  for (; i < line.size(); ++i) {
    char16_t c = line[i];
    if (c == u'\\') {
      ++i;  // the escaped character belongs to the key
      continue;
    }
    if (c == u'=' || c == u':' || IsSpace(c)) break;
  }
  key = line.substr(0, i < line.size() ? i : line.size());
  while (i < line.size() && IsSpace(line[i])) ++i;
  // Takes a single separator, so "a = = b" gives the key "a" and the value "= b".
  if (i < line.size() && (line[i] == u'=' || line[i] == u':')) ++i;
  while (i < line.size() && IsSpace(line[i])) ++i;
  std::u16string_view value = i < line.size() ? line.substr(i) : std::u16string_view();
  // With the split already made, "a\=b=c" yields the key "a=b" and the value "c". A line without a
  // separator gets an empty value.
  out[Unescape(key)] = Unescape(value);
}

}  // namespace

void ParseProperties(std::string_view utf8, PropertyMap& out) {
  std::u16string text;
  QV_CopyUTF8toUTF16(utf8, text);
  std::u16string_view rest(text);
  if (!rest.empty() && rest[0] == u'\uFEFF') rest.remove_prefix(1);

  // Consumes from `rest`, which the main loop and the continuation loop share, so a line joined to
  // the previous one is not parsed again.
  auto nextLine = [&rest](std::u16string_view& line) {
    if (rest.empty()) return false;
    size_t end = 0;
    while (end < rest.size() && rest[end] != u'\n' && rest[end] != u'\r') ++end;
    line = rest.substr(0, end);
    size_t skip = end;
    if (skip < rest.size()) skip += (rest[skip] == u'\r' && skip + 1 < rest.size() && rest[skip + 1] == u'\n') ? 2 : 1;
    rest.remove_prefix(skip);
    return true;
  };

  std::u16string_view line;
  while (nextLine(line)) {
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start])) ++start;
    line.remove_prefix(start);
    // This test sees just the first physical line of an entry; a continuation line starting with
    // '#' is part of the value.
    if (line.empty() || line[0] == u'#' || line[0] == u'!') continue;
    std::u16string logical;
    while (EndsInContinuation(line)) {
      logical.append(line.substr(0, line.size() - 1));
      std::u16string_view next;
      if (!nextLine(next)) {
        // The text ended after a continuation. This line's content is already in `logical`, so it
        // is emptied to keep the append below from adding it twice.
        line = {};
        break;
      }
      size_t s = 0;
      while (s < next.size() && IsSpace(next[s])) ++s;
      line = next.substr(s);
    }
    logical.append(line);
    ParseLogicalLine(logical, out);
  }
}

}  // namespace corvo
