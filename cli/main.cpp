// kelvo-conv: converts text between charsets, iconv-style.
//
//   kelvo-conv [-c] [-s] [-o OUTPUT] [--unmappable=MODE] [--malformed=MODE]
//              [--progress] [--in-block N] [--out-block N] -f FROM -t TO [FILE...]
//   kelvo-conv -l | --version
//
// Charsets are named by any of their names (latin1, cp1251, utf8), which
// the converter manager resolves; --pref KEY=VALUE sets a preference first.
//
// Reads the files in order (or standard input, also for "-") a block at a
// time straight into the decoder's input and writes each encoded block to
// standard output, or with -o to a file that replaces OUTPUT only once the
// whole conversion has succeeded.
// Exit status: 0 done (also when characters were replaced or left out),
// 1 conversion or charset error, 2 usage error.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/file_sequence_stream.h"
#include "cli/stream_converter.h"
#include "host/charset_alias.h"
#include "host/charset_converter_manager.h"
#include "host/kelvo_module.h"
#include "host/qv_module.h"
#include "host/qv_preferences.h"
#include "host/qv_resource.h"
#include "host/qv_strings.h"
#include "host/unicode_converters.h"
#include "kelvo/kelvo.hpp"
#include "support/atom_names.h"

namespace {

using kelvo::AtomNames;
using kelvo::CharsetCatalog;
using kelvo::ConverterManager;
using kelvo::UnicodeEncoder;

constexpr char kProgram[] = "kelvo-conv";
constexpr int32_t kDefaultBlock = 65536;

constexpr int kExitOk = 0;
constexpr int kExitConversion = 1;
constexpr int kExitUsage = 2;

#ifndef KELVO_VERSION
#define KELVO_VERSION "unknown"
#endif

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: %s [-c] [-s] [-o OUTPUT] [--unmappable=MODE] [--malformed=MODE] [--progress]\n"
               "                  [--in-block N] [--out-block N] [--pref KEY=VALUE] -f FROM -t TO [FILE...]\n"
               "       %s -l | --version\n"
               "  -f, --from-code NAME  charset of the input\n"
               "  -t, --to-code NAME    charset of the output\n"
               "  -o, --output FILE     write to FILE, replaced only when the conversion succeeds\n"
               "  -c                    replace malformed input by U+FFFD and characters\n"
               "                        the output charset lacks by \"?\" (--malformed=replace\n"
               "                        --unmappable=replace)\n"
               "  --unmappable=MODE     a character the output charset lacks: stop (default),\n"
               "                        replace (\"?\"), ncr (&#8364;) or escape (\\u20AC)\n"
               "  --malformed=MODE      malformed input: stop (default) or replace (U+FFFD)\n"
               "  -s, --silent          no warnings (errors are still reported)\n"
               "  --progress            show progress on standard error when it is a terminal\n"
               "  -l, --list            list the charsets: name, directions, title, aliases\n"
               "  --version             print the version\n"
               "  --pref KEY=VALUE      set a preference (e.g. intl.jis0208.map=cp932)\n"
               "  --in-block N          bytes read from the input at a time, each one\n"
               "                        decoder call (default %d)\n"
               "  --out-block N         units per read of the decoded text, bytes of room per\n"
               "                        encoder call (default %d units, and the room the\n"
               "                        encoder needs for them)\n",
               kProgram, kProgram, kDefaultBlock, kDefaultBlock);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
  return kExitUsage;
}

struct Arguments {
  std::string from, to;
  bool list = false;
  bool help = false;
  bool version = false;
  bool replace = false;
  bool silent = false;
  bool progress = false;
  std::string output;
  std::optional<kelvo::EncodeErrors> unmappable;
  std::optional<bool> replaceMalformed;
  int32_t inBlock = kDefaultBlock;
  int32_t outBlock = kDefaultBlock;
  bool outBlockGiven = false;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> prefs;
};

bool ParseBlock(std::string_view text, int32_t& out) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > (1 << 28)) return false;
  out = value;
  return true;
}

// Returns an empty text when the arguments are good, else the usage error.
std::string Parse(int argc, char** argv, Arguments& args) {
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (onlyFiles || a == "-" || a.empty() || a[0] != '-') {
      args.files.emplace_back(a);
      continue;
    }
    if (a == "--") {
      onlyFiles = true;
      continue;
    }
    // Options with a value: "-f NAME", "-fNAME", "--from-code NAME", "--from-code=NAME".
    auto value = [&](std::string_view shortName, std::string_view longName, std::string& out,
                     std::string& error) -> bool {
      std::string_view v;
      if (a == shortName || a == longName) {
        if (i + 1 >= argc) {
          error = "option '" + std::string(a) + "' needs a value";
          return true;
        }
        v = argv[++i];
      } else if (!shortName.empty() && a.size() > 2 && a.substr(0, 2) == shortName && a[1] != '-') {
        v = a.substr(2);
      } else if (a.size() > longName.size() && a.substr(0, longName.size()) == longName &&
                 a[longName.size()] == '=') {
        v = a.substr(longName.size() + 1);
      } else {
        return false;
      }
      out = std::string(v);
      return true;
    };
    std::string error, text;
    if (value("-f", "--from-code", args.from, error) || value("-t", "--to-code", args.to, error)) {
      if (!error.empty()) return error;
      continue;
    }
    if (value("", "--pref", text, error)) {
      if (!error.empty()) return error;
      size_t eq = text.find('=');
      if (eq == std::string::npos || eq == 0) return "invalid preference '" + text + "' (KEY=VALUE)";
      args.prefs.emplace_back(text.substr(0, eq), text.substr(eq + 1));
      continue;
    }
    if (value("-o", "--output", args.output, error)) {
      if (!error.empty()) return error;
      if (args.output.empty()) return "option '-o' needs a file name";
      continue;
    }
    if (value("", "--unmappable", text, error)) {
      if (!error.empty()) return error;
      using kelvo::EncodeErrors;
      static const std::pair<const char*, EncodeErrors> kModes[] = {{"stop", EncodeErrors::kStop},
                                                                    {"replace", EncodeErrors::kReplace},
                                                                    {"ncr", EncodeErrors::kHtml},
                                                                    {"escape", EncodeErrors::kEscapeU}};
      args.unmappable.reset();
      for (const auto& [name, mode] : kModes)
        if (text == name) args.unmappable = mode;
      if (!args.unmappable) return "invalid --unmappable '" + text + "' (stop, replace, ncr or escape)";
      continue;
    }
    if (value("", "--malformed", text, error)) {
      if (!error.empty()) return error;
      if (text != "stop" && text != "replace") return "invalid --malformed '" + text + "' (stop or replace)";
      args.replaceMalformed = text == "replace";
      continue;
    }
    bool isIn = value("", "--in-block", text, error);
    if (isIn || value("", "--out-block", text, error)) {
      if (!error.empty()) return error;
      if (!ParseBlock(text, isIn ? args.inBlock : args.outBlock))
        return "invalid block size '" + text + "' (a number from 1 to 268435456)";
      if (!isIn) args.outBlockGiven = true;
      continue;
    }
    if (a == "-l" || a == "--list") {
      args.list = true;
    } else if (a == "-c") {
      args.replace = true;
    } else if (a == "-s" || a == "--silent") {
      args.silent = true;
    } else if (a == "--progress") {
      args.progress = true;
    } else if (a == "--version") {
      args.version = true;
    } else if (a == "-h" || a == "--help") {
      args.help = true;
    } else {
      return "unknown option '" + std::string(a) + "'";
    }
  }
  if (args.help || args.list || args.version) return {};
  if (args.from.empty() || args.to.empty()) return "both -f FROM and -t TO are needed";
  return {};
}

// The charsets the converter manager lists, in its order.
struct CharsetList {
  std::vector<std::string> decoders, encoders;
};

CharsetList ListCharsets(CharsetCatalog* catalog) {
  CharsetList list;
  QvPtr<qvIArray> array;
  if (QV_SUCCEEDED(catalog->ListDecoders(array.StartAssignment()))) list.decoders = AtomNames(array.get());
  if (QV_SUCCEEDED(catalog->ListEncoders(array.StartAssignment()))) list.encoders = AtomNames(array.get());
  return list;
}

std::string Title(CharsetCatalog* catalog, const std::string& name) {
  QvPtr<qvIAtom> atom;
  qvString title;
  if (QV_FAILED(QV_NewAtomUTF8(name, atom.StartAssignment())) || QV_FAILED(catalog->GetTitle(atom.get(), &title)))
    return {};
  qvCString text;
  QV_CopyUTF16toUTF8(title, text);
  return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

#ifndef KELVO_BIN_TO_DATA
#define KELVO_BIN_TO_DATA "../share/kelvo"
#endif

// The data directory (property files) kelvo's services read: $KELVO_DATA_DIR
// when set, else a "data" folder beside the executable (a build tree), else
// the installed one where the executable was installed beside it, else the
// installed one of the configured prefix.
void ChooseResourceDirectory() {
  if (const char* dir = std::getenv("KELVO_DATA_DIR"); dir && *dir) {
    QV_SetResourceDirectory(dir);
    return;
  }
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  for (const char* relative : {"data", KELVO_BIN_TO_DATA}) {
    std::filesystem::path candidate = self.parent_path() / relative;
    if (std::filesystem::is_directory(candidate / "res", error)) {
      QV_SetResourceDirectory(candidate.c_str());
      return;
    }
  }
}

// Why the property files cannot be read, or empty when they can: every
// lookup by name (aliases such as "latin1", titles for -l) reads the alias
// file, and without it a good name would look unknown.
std::string DataProblem() {
  static constexpr char kAliasFile[] = "resource:/res/charsetalias.properties";
  const qvCString directory = QV_GetResourceDirectory();
  qvCString path;
  if (QV_FAILED(QV_ResolveResourceURL(kAliasFile, path)))
    return "cannot read the alias file res/charsetalias.properties in the data directory '" + directory +
           "' (KELVO_DATA_DIR sets the directory)";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "cannot read the alias file '" + path + "': " + std::strerror(errno);
  std::fclose(file);
  return {};
}

// Standard output is complete: everything written and flushed.
bool OutputComplete() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

int OutputFailed() {
  std::fprintf(stderr, "%s: cannot write the output\n", kProgram);
  return kExitConversion;
}

// The converted text goes straight to the descriptor, one write per
// encoder block: the blocks are large, and stdio's buffer would only copy
// them once more. A failed write ends the conversion.
bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Where the converted text goes: standard output, or for -o a temporary
// file beside OUTPUT, renamed over it when the conversion has succeeded and
// removed otherwise, so that a failure never leaves half a text in place of
// a good file.
class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { Abandon(); }

  // Standard output when `path` is empty. False with `error` set when the
  // temporary file cannot be made.
  bool Open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    // A symbolic link is followed: the file it names is the one replaced.
    target_ = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash == 0 ? 1 : slash);
    std::string pattern = dir + "/.kelvo-conv-XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
      error = "cannot write '" + path + "': " + std::strerror(errno);
      return false;
    }
    temporary_ = pattern;
    name_ = path;
    return true;
  }
  int fd() const { return fd_ < 0 ? 1 : fd_; }
  bool toFile() const { return !temporary_.empty(); }

  // Puts the file in place: the mode of the file it replaces, or for a new
  // file what the umask leaves of rw-rw-rw- (mkstemp made it rw-------).
  bool Commit(std::string& error) {
    if (!toFile()) return true;
    struct stat old;
    mode_t mode;
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd_, mode) == 0;
    ok = ::close(std::exchange(fd_, -1)) == 0 && ok;
    if (ok && ::rename(temporary_.c_str(), target_.c_str()) == 0) {
      temporary_.clear();
      return true;
    }
    error = "cannot write '" + name_ + "': " + std::strerror(errno);
    Abandon();
    return false;
  }
  void Abandon() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

 private:
  int fd_ = -1;
  std::string name_, target_, temporary_;
};

// The aliases of each charset, by preferred name, from the alias file
// ("alias=Preferred" lines, in the file's order).
std::map<std::string, std::vector<std::string>> ReadAliases() {
  std::map<std::string, std::vector<std::string>> aliases;
  qvCString path;
  if (QV_FAILED(QV_ResolveResourceURL("resource:/res/charsetalias.properties", path))) return aliases;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return aliases;
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    if (text.empty() || text[0] == '#' || text[0] == '!') continue;
    size_t eq = 0;
    while (eq < text.size() && text[eq] != '=') eq += text[eq] == '\\' ? 2 : 1;
    if (eq >= text.size()) continue;
    if (eq == 0 || eq + 1 == text.size()) continue;
    // The file escapes ":" and "=" in names with a backslash.
    std::string alias;
    for (size_t i = 0; i < eq; ++i) {
      if (text[i] == '\\' && i + 1 < eq) ++i;
      alias += text[i];
    }
    aliases[std::string(text.substr(eq + 1))].push_back(std::move(alias));
  }
  std::fclose(file);
  return aliases;
}

// Bytes done, of how many and how fast, on one line of the terminal,
// redrawn at most four times a second and cleared at the end. Only for
// input that is all regular files (a known total) and a terminal to draw on.
class Progress {
 public:
  Progress(bool wanted, const std::vector<std::string>& files) {
    if (!wanted || !::isatty(2)) return;
    uint64_t total = 0;
    for (const std::string& f : files) {
      struct stat st;
      if ((f == "-" ? ::fstat(0, &st) : ::stat(f.c_str(), &st)) != 0 || !S_ISREG(st.st_mode)) return;
      total += static_cast<uint64_t>(st.st_size);
    }
    total_ = total;
    active_ = true;
    start_ = last_ = std::chrono::steady_clock::now();
  }
  ~Progress() { Clear(); }

  void Update(uint64_t done) {
    if (!active_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double mb = 1e6;
    std::fprintf(stderr, "\r%s: %.1f of %.1f MB (%d%%), %.0f MB/s\033[K", kProgram, done / mb, total_ / mb,
                 total_ ? static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total_)) : 100,
                 seconds > 0 ? done / mb / seconds : 0.0);
    std::fflush(stderr);
    drawn_ = true;
  }
  // Before any other message, and at the end.
  void Clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }

 private:
  bool active_ = false;
  bool drawn_ = false;
  uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

int Run(int argc, char** argv) {
  Arguments args;
  if (std::string error = Parse(argc, argv, args); !error.empty()) return UsageError(error);
  if (args.help) {
    Usage(stdout);
    return OutputComplete() ? kExitOk : OutputFailed();
  }
  if (args.version) {
    std::printf("%s %s\n", kProgram, KELVO_VERSION);
    return OutputComplete() ? kExitOk : OutputFailed();
  }

  ChooseResourceDirectory();
  if (std::string problem = DataProblem(); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    return kExitConversion;
  }
  QvPtr<qvIComponentManager> cm;
  QvPtr<qvIModule> module;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_SUCCEEDED(r)) r = QVGetModule(cm.get(), kProgram, module.StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->RegisterModule(module.get(), kProgram);
  if (QV_FAILED(r)) {
    std::fprintf(stderr, "%s: cannot start the converters (0x%08X)\n", kProgram, static_cast<unsigned>(r));
    return kExitConversion;
  }
  if (!args.prefs.empty()) {
    QvPtr<qvIPreferences> prefs = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID);
    for (const auto& [key, value] : args.prefs)
      if (!prefs || QV_FAILED(prefs->SetCharPref(key.c_str(), value.c_str()))) {
        std::fprintf(stderr, "%s: cannot set the preference '%s'\n", kProgram, key.c_str());
        return kExitConversion;
      }
  }
  QvPtr<CharsetCatalog> catalog;
  r = kelvo::GetConverterManager(catalog);
  if (QV_FAILED(r)) {
    std::fprintf(stderr, "%s: no converter manager (0x%08X)\n", kProgram, static_cast<unsigned>(r));
    return kExitConversion;
  }
  if (args.list) {
    CharsetList charsets = ListCharsets(catalog.get());
    // Each charset once, in the manager's order, with what it does and its title.
    std::vector<std::string> seen;
    for (const auto* names : {&charsets.decoders, &charsets.encoders})
      for (const std::string& n : *names) {
        bool known = false;
        for (const std::string& s : seen) known = known || s == n;
        if (!known) seen.push_back(n);
      }
    auto has = [](const std::vector<std::string>& names, const std::string& n) {
      for (const std::string& s : names)
        if (s == n) return true;
      return false;
    };
    // The alias file names preferred names as the module spells them, but
    // a name is matched ignoring ASCII case all the same.
    std::map<std::string, std::vector<std::string>> aliasFile = ReadAliases();
    std::map<std::string, std::vector<std::string>> aliases;
    for (auto& [preferred, names] : aliasFile) {
      std::string key = preferred;
      for (char& ch : key) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
      auto& into = aliases[key];
      into.insert(into.end(), names.begin(), names.end());
    }
    for (const std::string& n : seen) {
      const char* directions = has(charsets.decoders, n) ? (has(charsets.encoders, n) ? "decode,encode" : "decode")
                                                          : "encode";
      std::string key = n;
      for (char& ch : key) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
      std::string also;
      if (auto it = aliases.find(key); it != aliases.end())
        for (const std::string& a : it->second)
          if (!EqualsIgnoringAsciiCase(a, n)) also += (also.empty() ? "" : ", ") + a;
      std::string title = Title(catalog.get(), n);
      if (!also.empty()) title += "  aliases: " + also;
      std::printf("%-24s %-14s %s\n", n.c_str(), directions, title.c_str());
    }
    return OutputComplete() ? kExitOk : OutputFailed();
  }

  if (args.files.empty()) args.files.emplace_back("-");
  // The bytes are read straight into the block the decoder takes, and the
  // streaming converter decodes, encodes and writes each block in turn.
  QvPtr<kelvo::cli::FileSequenceStream> source(
      new kelvo::cli::FileSequenceStream(args.files, static_cast<uint32_t>(args.inBlock)));
  const bool replaceMalformed = args.replaceMalformed.value_or(args.replace);
  // The API's decoder by label: it reads the byte-order mark for "UTF-16"
  // and "UTF-32", decodes "ks_c_5601-1987" as x-windows-949, and reports (or
  // replaces) a character the end of the text cuts.
  kelvo::Expected<kelvo::Decoder> decoder = kelvo::Decoder::for_label(
      args.from, replaceMalformed ? kelvo::DecodeErrors::kReplace : kelvo::DecodeErrors::kStop);
  if (!decoder) {
    const kelvo::Error& e = decoder.error();
    if (e.kind == kelvo::ErrorKind::kUnknownLabel || e.kind == kelvo::ErrorKind::kNoDecoder)
      std::fprintf(stderr, "%s: unknown charset '%s' (no decoder for it)\n", kProgram, args.from.c_str());
    else
      std::fprintf(stderr, "%s: %s\n", kProgram, e.message().c_str());
    return kExitConversion;
  }
  // And its encoder, whose policy writes what stands for a character the
  // charset lacks ("?", "&#N;", "\uXXXX"), or leaves it out and counts it
  // when the charset cannot write that either.
  kelvo::Expected<kelvo::Encoder> encoder = kelvo::Encoder::for_label(
      args.to, args.unmappable.value_or(args.replace ? kelvo::EncodeErrors::kReplace : kelvo::EncodeErrors::kStop));
  if (!encoder) {
    const kelvo::Error& e = encoder.error();
    if (e.kind == kelvo::ErrorKind::kUnknownLabel || e.kind == kelvo::ErrorKind::kNoEncoder)
      std::fprintf(stderr, "%s: unknown charset '%s' (no encoder for it)\n", kProgram, args.to.c_str());
    else
      std::fprintf(stderr, "%s: %s\n", kProgram, e.message().c_str());
    return kExitConversion;
  }
  const std::string to = encoder->charset().name();

  Output output;
  if (std::string error; !output.Open(args.output, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitConversion;
  }
  kelvo::cli::StreamOptions options;
  options.outBlock = args.outBlock;
  // Unless the room is set, each block is one encoder step.
  options.roomForWholeBlock = !args.outBlockGiven;
  // Nothing else is written to standard output during a conversion, so
  // stdio's buffer holds nothing that should come first.
  std::fflush(stdout);
  const int fd = output.fd();
  kelvo::cli::StreamConverter converter(std::move(*decoder), std::move(*encoder), options,
                                        [fd](const char* bytes, size_t count) { return WriteAll(fd, bytes, count); });
  Progress progress(args.progress, args.files);

  std::vector<char> block(static_cast<size_t>(args.inBlock));
  bool ok = true;
  for (;;) {
    uint32_t n = 0;
    source->Read(block.data(), static_cast<uint32_t>(block.size()), &n);
    if (n > 0) {
      if (!converter.Feed(block.data(), n)) {
        ok = false;
        break;
      }
      progress.Update(source->bytesRead());
      continue;
    }
    // A file that cannot be opened or read ends the input early: what came
    // before it is converted and written, then the file is named.
    if (!source->error().empty()) {
      converter.Finish();
      progress.Clear();
      std::fprintf(stderr, "%s: %s\n", kProgram, source->error().c_str());
      return kExitConversion;
    }
    break;
  }
  source->Close();
  if (ok) ok = converter.Finish();
  progress.Clear();
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", kProgram, converter.error().c_str());
    return kExitConversion;
  }
  if (std::string error; !output.Commit(error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitConversion;
  }
  // Characters the target lacks, and whose replacement it lacks too, are
  // left out: a warning, not a failure, as a replacement is with -c.
  if (converter.skipped() > 0 && !args.silent)
    std::fprintf(stderr, "%s: warning: %" PRIu64 " character%s that %s cannot represent, nor their replacement, %s left out\n",
                 kProgram, converter.skipped(), converter.skipped() == 1 ? "" : "s", to.c_str(),
                 converter.skipped() == 1 ? "was" : "were");
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  int status;
  try {
    status = Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // The buffers follow the block sizes asked for; a size the machine
    // cannot give is a failure to report, not a crash.
    std::fprintf(stderr, "%s: out of memory (try smaller --in-block and --out-block)\n", kProgram);
    status = 1;
  }
  QV_ShutdownFramework();
  return status;
}
