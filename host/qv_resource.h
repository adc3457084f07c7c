// Resource URLs: "resource:/res/charsetalias.properties" names the file
// res/charsetalias.properties inside the resource directory, which the host
// sets (by default the installed data directory). A URL never reaches a file
// outside that directory: path segments are limited to letters, digits and
// "._-+", "." and ".." segments, escapes ('%'), backslashes and empty
// segments are refused, and a symbolic link that leads outside is refused.
#pragma once
#include "host/qv_export.h"
#include "host/qv_result.h"
#include "host/qv_strings.h"

extern "C" {
// Sets the directory resource URLs resolve in, for the whole process (it
// survives framework restarts). Null restores the installed data directory.
QV_EXPORT Result QV_SetResourceDirectory(const char* directory);
}

QV_EXPORT qvCString QV_GetResourceDirectory();

// The real path of the file a resource URL names. STATUS_INVALID_ARG for a
// text that is not a resource URL, STATUS_ACCESS_DENIED for a URL that tries
// to leave the directory, STATUS_NOT_AVAILABLE when no such regular file exists.
QV_EXPORT Result QV_ResolveResourceURL(const char* url, qvCString& path);
