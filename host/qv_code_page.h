// Stand-ins for the Windows code-page calls, answered from the host's
// settings and the process locale.
#pragma once
#include <cstdint>

#include "host/qv_export.h"

// The information type of a locale's default ANSI code page.
inline constexpr uint32_t QV_LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
// The preference that names the system's ANSI code page in decimal.
#define QV_SYSTEM_ANSI_CODE_PAGE_PREF "intl.system-ansi-code-page"

extern "C" {
// The system's ANSI code page: the one set by QV_SetSystemAnsiCodePage, else
// the preference above, else the default ANSI code page of the process
// locale (setlocale, then LC_ALL, LC_CTYPE, LANG); 1252 when none of these
// names a locale that has one.
QV_EXPORT uint32_t QV_GetACP();
// Sets the code page QV_GetACP answers for the whole process; 0 clears it.
QV_EXPORT void QV_SetSystemAnsiCodePage(uint32_t codePage);
// Writes the locale's information of `type` as zero-terminated text into
// `data` (at most `size` bytes) and returns the bytes written with the
// terminator; 0 when the locale or type is unknown or the text does not
// fit. Only QV_LOCALE_IDEFAULTANSICODEPAGE is known: decimal, "0" for a
// locale without an ANSI code page.
QV_EXPORT int32_t QV_GetLocaleInfoA(uint32_t lcid, uint32_t type, char* data, int32_t size);
}
