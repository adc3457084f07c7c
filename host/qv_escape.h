// URL escaping of byte strings (%XX with upper-case hex digits) and
// unescaping. The RFC 3986 unreserved characters A-Z a-z 0-9 - . _ ~ are
// never escaped; each mask bit leaves more characters alone, and a byte is
// left alone when any bit of the mask leaves it:
//
//   QV_ESCAPE_FORM (1)       nothing more; a space becomes '+' (the form
//                            encoding of query values)
//   QV_ESCAPE_COMPONENT (2)  nothing more; a space becomes "%20". The text
//                            fits into any URL part, and qvUnescape gives
//                            back exactly the bytes escaped.
//   QV_ESCAPE_PATH (4)       also ! $ & ' ( ) * + , ; = : @ /  (what a URL
//                            path may hold as it is)
//
// A mask without any of these bits acts as QV_ESCAPE_COMPONENT. Bytes 0x80
// and above, controls, '%', and every other ASCII character are escaped
// under every mask. docs/corvo.md has the full table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/qv_export.h"
#include "host/qv_strings.h"

inline constexpr int32_t QV_ESCAPE_FORM = 1;
inline constexpr int32_t QV_ESCAPE_COMPONENT = 2;
inline constexpr int32_t QV_ESCAPE_PATH = 4;

// Flags of QV_UnescapeURL.
// Decode only escapes of bytes below 0x80.
inline constexpr uint32_t QV_UNESCAPE_ONLY_ASCII = 0x0800;
// Decode only escapes of bytes 0x80 and above: a URL shown to a reader gets
// its non-ASCII text back while every escape that could change the URL's
// meaning ("%2F", "%3F", "%25", "%20") stays. Together with
// QV_UNESCAPE_ONLY_ASCII nothing is decoded.
inline constexpr uint32_t QV_UNESCAPE_ONLY_NON_ASCII = 0x1000;
// Write the result even when no escape was decoded.
inline constexpr uint32_t QV_UNESCAPE_ALWAYS_COPY = 0x2000;
// Never decode escapes of the controls 0x00-0x1F and 0x7F.
inline constexpr uint32_t QV_UNESCAPE_SKIP_CONTROL = 0x8000;

// The escaped form of the zero-terminated `text` as a new zero-terminated
// text from the host allocator; null when `text` is null or memory runs out.
QV_EXPORT char* qvEscape(const char* text, int32_t mask);
// The same for `length` bytes (zero bytes included, escaped as "%00").
QV_EXPORT char* qvEscapeCount(const char* text, size_t length, int32_t mask, size_t* resultLength);

// Decodes every "%XX" (two hex digits of either case) of the zero-terminated
// `text` in place and terminates it; a '%' not followed by two hex digits is
// kept. '+' is kept (it means a space only to form decoders). Returns
// `text`; as a C text the result ends at the first zero byte, so an escaped
// zero ("%00") ends it.
QV_EXPORT char* qvUnescape(char* text);
// As qvUnescape, returning the length of the decoded bytes, zero bytes
// included (0 for null).
QV_EXPORT int32_t qvUnescapeCount(char* text);

// Decodes the escapes of `length` bytes of `text` (a negative length: up to
// the terminating zero) that `flags` allow. Returns whether any escape was
// decoded; `result` is assigned the decoded bytes then, and always with
// QV_UNESCAPE_ALWAYS_COPY. Otherwise `result` is left as it was.
QV_EXPORT bool QV_UnescapeURL(const char* text, int32_t length, uint32_t flags, qvCString& result);
