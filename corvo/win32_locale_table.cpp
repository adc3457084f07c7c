/*
 * Finds the row for a locale name or an LCID by scanning a constant table. A name is split into
 * language, script and region; the rows of the language are then narrowed by region and by script,
 * and a ranking picks one of those left. For a name, only a failed parse or an unknown language
 * gives null, since a narrowing that would leave nothing is dropped. Returned pointers refer to
 * static rows and stay valid for the whole run.
 */
#include "corvo/win32_locale_table.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace corvo {
namespace {

constexpr Win32LocaleRow kRows[] = {
#include "corvo/win32_locale_table.inc"
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Expects lower-cased input; an empty string passes, so callers check the size first.
bool IsAlpha(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z'); });
}

struct Parts {
  std::string language, script, region;
};

// "ja-JP", "zh-Hant-TW", "ja_JP.UTF-8", "de_DE@euro": the codeset and the
// modifier play no part in the Windows locale.
bool Parse(std::string_view name, Parts& parts) {
  name = name.substr(0, name.find_first_of(".@"));
  std::string text = Lower(name);
  std::vector<std::string> tokens;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("-_", start);
    if (end == std::string::npos) end = text.size();
    tokens.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (tokens.empty() || tokens[0].size() < 2 || tokens[0].size() > 3 || !IsAlpha(tokens[0])) return false;
  parts.language = tokens[0];
  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    // A script is taken only before a region: "zh-Hant-TW" gives zh, Hant and TW. The letter case
    // is restored because the table is compared exactly.
    if (t.size() == 4 && IsAlpha(t) && parts.script.empty() && parts.region.empty()) {
      parts.script = t;
      parts.script[0] = static_cast<char>(parts.script[0] - 'a' + 'A');
    } else if (t.size() >= 2 && t.size() <= 3 && parts.region.empty()) {
      parts.region = t;
      for (char& c : parts.region)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    } else if (t.empty()) {
      return false;
    }
    // Variants and extensions ("-valencia", "-u-ca-...") are ignored.
  }
  return true;
}

}  // namespace

const Win32LocaleRow* FindWin32Locale(std::string_view name) {
  Parts parts;
  if (!Parse(name, parts)) return nullptr;
  std::vector<const Win32LocaleRow*> candidates;
  for (const Win32LocaleRow& row : kRows)
    if (parts.language == row.language) candidates.push_back(&row);
  auto narrow = [&](auto keep) {
    std::vector<const Win32LocaleRow*> kept;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept), keep);
    // A region or script the table does not have leaves the language's
    // locales to choose from.
    if (!kept.empty()) candidates.swap(kept);
  };
  // Region is applied before script: if no row of a known region has the script, the script is
  // dropped.
  if (!parts.region.empty()) narrow([&](const Win32LocaleRow* r) { return parts.region == r->region; });
  if (!parts.script.empty()) narrow([&](const Win32LocaleRow* r) { return parts.script == r->script; });
  if (candidates.empty()) return nullptr;
  // The language's own default: its neutral locale, else the default
  // sublanguage (1), else the lowest ID.
  auto rank = [](const Win32LocaleRow* r) {
    // The low ten bits are the primary language: 0x0009 gives sublanguage 0, 0x0409 gives 1 and
    // 0x0809 gives 2.
    uint32_t sublanguage = r->lcid >> 10;
    return sublanguage == 0 ? 0u : sublanguage == 1 ? 1u : 2u;
  };
  return *std::min_element(candidates.begin(), candidates.end(), [&](const auto* a, const auto* b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a->lcid < b->lcid;
  });
}

const Win32LocaleRow* FindWin32Locale(uint32_t lcid) {
  for (const Win32LocaleRow& row : kRows)
    if (row.lcid == lcid) return &row;
  return nullptr;
}

}  // namespace corvo
