// kelvo-conv: converts text between charsets, iconv-style.
//
//   kelvo-conv [-c] [--in-block N] [--out-block N] -f FROM -t TO [FILE...]
//   kelvo-conv -l
//
// Charsets are named by any of their names (latin1, cp1251, utf8), which
// the converter manager resolves; --pref KEY=VALUE sets a preference first.
//
// Reads the files in order (or standard input, also for "-") through the
// converter input stream and writes the converted text to standard output.
// Exit status: 0 done, 1 conversion or charset error, 2 usage error.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/file_sequence_stream.h"
#include "cli/stream_converter.h"
#include "host/charset_converter_manager.h"
#include "host/converter_input_stream.h"
#include "host/kelvo_module.h"
#include "host/qv_module.h"
#include "host/qv_preferences.h"
#include "host/qv_resource.h"
#include "host/qv_strings.h"
#include "host/unicode_converters.h"

namespace {

using kelvo::CharsetCatalog;
using kelvo::ConverterInputStream;
using kelvo::ConverterManager;
using kelvo::UnicodeDecoder;
using kelvo::UnicodeEncoder;
using kelvo::CONVERTER_INPUT_STREAM_CID;

constexpr char kProgram[] = "kelvo-conv";
constexpr int32_t kDefaultBlock = 65536;

constexpr int kExitOk = 0;
constexpr int kExitConversion = 1;
constexpr int kExitUsage = 2;

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: %s [-c] [--in-block N] [--out-block N] [--pref KEY=VALUE] -f FROM -t TO [FILE...]\n"
               "       %s -l\n"
               "  -f, --from-code NAME  charset of the input\n"
               "  -t, --to-code NAME    charset of the output\n"
               "  -c                    replace malformed input by U+FFFD and characters\n"
               "                        the output charset lacks by its replacement\n"
               "  -l, --list            list the charsets: name, directions, title\n"
               "  --pref KEY=VALUE      set a preference (e.g. intl.jis0208.map=cp932)\n"
               "  --in-block N          bytes read from the input at a time, and the input\n"
               "                        stream's block (default %d)\n"
               "  --out-block N         units per read of the decoded text, bytes of room per\n"
               "                        encoder call (default %d)\n",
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
  bool replace = false;
  int32_t inBlock = kDefaultBlock;
  int32_t outBlock = kDefaultBlock;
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
    bool isIn = value("", "--in-block", text, error);
    if (isIn || value("", "--out-block", text, error)) {
      if (!error.empty()) return error;
      if (!ParseBlock(text, isIn ? args.inBlock : args.outBlock))
        return "invalid block size '" + text + "' (a number from 1 to 268435456)";
      continue;
    }
    if (a == "-l" || a == "--list") {
      args.list = true;
    } else if (a == "-c") {
      args.replace = true;
    } else if (a == "-h" || a == "--help") {
      args.help = true;
    } else {
      return "unknown option '" + std::string(a) + "'";
    }
  }
  if (args.help || args.list) return {};
  if (args.from.empty() || args.to.empty()) return "both -f FROM and -t TO are needed";
  return {};
}

// The charsets the converter manager lists, in its order.
struct CharsetList {
  std::vector<std::string> decoders, encoders;
};

std::vector<std::string> AtomNames(qvIArray* array) {
  std::vector<std::string> names;
  uint32_t length = 0;
  if (!array || QV_FAILED(array->GetLength(&length))) return names;
  for (uint32_t i = 0; i < length; ++i) {
    QvPtr<qvIAtom> atom;
    qvCString name;
    if (QV_SUCCEEDED(array->QueryElementAt(i, qvIAtom::IID, atom.StartAssignmentVoid())) && atom &&
        QV_SUCCEEDED(atom->ToUTF8String(name)))
      names.push_back(name);
  }
  return names;
}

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

// The charset's name as the module spells it, so that "utf-8" finds
// "UTF-8"; the name unchanged when no charset matches.
std::string CanonicalName(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return n;
  for (const std::string& n : names)
    if (EqualsIgnoringAsciiCase(n, name)) return n;
  return name;
}

// The preferred name of `name` (any of its names), or its spelling in
// `names` ignoring ASCII case when the alias file does not know it.
std::string PreferredName(CharsetCatalog* catalog, const std::vector<std::string>& names, const std::string& name) {
  QvPtr<qvIAtom> atom;
  qvCString preferred;
  if (QV_SUCCEEDED(catalog->ResolveCharsetAscii(name.c_str(), atom.StartAssignment())) && atom &&
      QV_SUCCEEDED(atom->ToUTF8String(preferred)) && preferred != name)
    return preferred;
  return CanonicalName(names, name);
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

// Output goes through stdio's buffer; a failed write ends the conversion.
bool WriteOut(const char* bytes, size_t count) { return std::fwrite(bytes, 1, count, stdout) == count; }

int Run(int argc, char** argv) {
  Arguments args;
  if (std::string error = Parse(argc, argv, args); !error.empty()) return UsageError(error);
  if (args.help) {
    Usage(stdout);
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
  CharsetList charsets = ListCharsets(catalog.get());

  if (args.list) {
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
    for (const std::string& n : seen) {
      const char* directions = has(charsets.decoders, n) ? (has(charsets.encoders, n) ? "decode,encode" : "decode")
                                                          : "encode";
      std::printf("%-24s %-14s %s\n", n.c_str(), directions, Title(catalog.get(), n).c_str());
    }
    return OutputComplete() ? kExitOk : OutputFailed();
  }

  std::string from = PreferredName(catalog.get(), charsets.decoders, args.from);
  std::string to = PreferredName(catalog.get(), charsets.encoders, args.to);
  auto atomOf = [](const std::string& name) {
    QvPtr<qvIAtom> atom;
    QV_NewAtomUTF8(name, atom.StartAssignment());
    return atom;
  };
  if (args.files.empty()) args.files.emplace_back("-");
  // The input is read the way a host application reads text: through the
  // converter input stream, which decodes it block by block and with -c
  // replaces malformed input by U+FFFD.
  QvPtr<kelvo::cli::FileSequenceStream> source(
      new kelvo::cli::FileSequenceStream(args.files, static_cast<uint32_t>(args.inBlock)));
  QvPtr<ConverterInputStream> input;
  r = cm->CreateInstance(CONVERTER_INPUT_STREAM_CID, nullptr, ConverterInputStream::IID, input.StartAssignmentVoid());
  if (QV_FAILED(r)) {
    std::fprintf(stderr, "%s: cannot start the converters (0x%08X)\n", kProgram, static_cast<unsigned>(r));
    return kExitConversion;
  }
  qvString fromName;
  QV_CopyUTF8toUTF16(from, fromName);
  r = input->Init(source.get(), fromName.c_str(), args.inBlock, args.replace);
  if (QV_FAILED(r)) {
    if (r == STATUS_NO_CONVERTER)
      std::fprintf(stderr, "%s: unknown charset '%s' (no decoder for it)\n", kProgram, args.from.c_str());
    else
      std::fprintf(stderr, "%s: cannot read '%s' (0x%08X)\n", kProgram, args.from.c_str(), static_cast<unsigned>(r));
    return kExitConversion;
  }
  QvPtr<UnicodeEncoder> encoder;
  QvPtr<qvIAtom> toAtom = atomOf(to);
  if (toAtom) catalog->GetEncoderForAtom(toAtom.get(), encoder.StartAssignment());
  if (!encoder) {
    std::fprintf(stderr, "%s: unknown charset '%s' (no encoder for it)\n", kProgram, args.to.c_str());
    return kExitConversion;
  }

  kelvo::cli::StreamOptions options;
  options.replaceErrors = args.replace;
  options.outBlock = args.outBlock;
  options.targetName = to;
  kelvo::cli::StreamConverter converter(nullptr, encoder, options, WriteOut);

  std::vector<Unichar> units(static_cast<size_t>(args.outBlock));
  bool ok = true;
  for (;;) {
    uint32_t n = 0;
    Result status = input->Read(units.data(), 0, static_cast<uint32_t>(units.size()), &n);
    if (n > 0) {
      if (!converter.FeedText(units.data(), n)) {
        ok = false;
        break;
      }
      continue;
    }
    // A file that cannot be opened or read ends the input early: what came
    // before it is converted and written, then the file is named.
    if (!source->error().empty()) {
      converter.Finish();
      std::fflush(stdout);
      std::fprintf(stderr, "%s: %s\n", kProgram, source->error().c_str());
      return kExitConversion;
    }
    if (status == STATUS_OK) break;
    ok = false;
    if (status == STATUS_MORE_INPUT) {
      converter.StopWith("incomplete character at the end of the input (byte offset " +
                         std::to_string(source->bytesRead()) + ")");
    } else if (status == STATUS_UNEXPECTED || status == STATUS_ILLEGAL_INPUT) {
      // The stream knows where in the input the decoder found the fault.
      uint64_t offset = 0;
      QvPtr<kelvo::ConverterInputStreamFailure> failure;
      if (QV_SUCCEEDED(input->QueryInterface(kelvo::ConverterInputStreamFailure::IID, failure.StartAssignmentVoid())))
        failure->GetFailureOffset(&offset);
      converter.StopWith("malformed input at byte offset " + std::to_string(offset));
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
      converter.StopWith(std::string("the decoder failed with ") + text);
    }
    break;
  }
  input->Close();
  if (ok) ok = converter.Finish();
  bool flushed = std::fflush(stdout) == 0;
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", kProgram, converter.error().c_str());
    return kExitConversion;
  }
  if (!flushed) {
    std::fprintf(stderr, "%s: cannot write the output\n", kProgram);
    return kExitConversion;
  }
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
