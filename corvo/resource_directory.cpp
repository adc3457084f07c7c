/*
 * Turns resource URLs into real paths of regular files under one process-wide directory. The
 * setter and getter share that directory under a mutex; resolution takes a copy of it, so the file
 * system work runs without the lock. A URL first passes a check of its characters and segments,
 * then a check of where the file really lies.
 */
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "host/qv_resource.h"

namespace {

constexpr std::string_view kScheme = "resource:/";

// Neither this mutex nor the directory string is ever destroyed, so code running during static
// destruction can still use both.
std::mutex& DirectoryMutex() {
  static auto* m = new std::mutex();
  return *m;
}
// The caller must hold DirectoryMutex() for as long as it uses the reference.
qvCString& Directory() {
  static auto* dir = new qvCString(KELVO_DEFAULT_DATA_DIR);
  return *dir;
}

bool SafeSegmentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+';
}

// Only plain relative paths of safe names get through.
bool SafeRelativePath(std::string_view path) {
  if (path.empty()) return false;
  size_t start = 0;
  // The <= gives "a/" a last, empty segment at start 2, which is then refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (char c : segment)
      if (!SafeSegmentChar(c)) return false;
    start = end + 1;
  }
  return true;
}

bool RealPath(const qvCString& path, qvCString& out) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return false;
  out = buf;
  return true;
}

}  // namespace

extern "C" QV_EXPORT Result QV_SetResourceDirectory(const char* directory) {
  std::lock_guard lock(DirectoryMutex());
  Directory() = directory ? directory : KELVO_DEFAULT_DATA_DIR;
  return STATUS_OK;
}

QV_EXPORT qvCString QV_GetResourceDirectory() {
  std::lock_guard lock(DirectoryMutex());
  return Directory();
}

QV_EXPORT Result QV_ResolveResourceURL(const char* url, qvCString& path) {
  path.clear();
  if (!url) return STATUS_NULL_POINTER;
  std::string_view u(url);
  if (u.substr(0, kScheme.size()) != kScheme) return STATUS_INVALID_ARG;
  std::string_view rest = u.substr(kScheme.size());
  if (!SafeRelativePath(rest)) return STATUS_ACCESS_DENIED;
  qvCString root;
  // The root goes through realpath too; otherwise a directory reached by a symbolic link would
  // fail the prefix comparison below.
  if (!RealPath(QV_GetResourceDirectory(), root)) return STATUS_NOT_AVAILABLE;
  qvCString resolved;
  if (!RealPath(root + "/" + qvCString(rest), resolved)) return STATUS_NOT_AVAILABLE;
  // Symbolic links inside the directory may point anywhere; the file reached
  // must still lie inside.
  if (resolved.size() <= root.size() + 1 || resolved.compare(0, root.size(), root) != 0 ||
      (root != "/" && resolved[root.size()] != '/'))
    return STATUS_ACCESS_DENIED;
  struct stat st;
  if (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return STATUS_NOT_AVAILABLE;
  path = resolved;
  return STATUS_OK;
}
