"""The committed snapshots of the outside inputs of the alias generators.

The property files and the locale table are built from data that belongs to
installed programs: ICU's converter alias table, Python's encodings.aliases
and Python's locale.windows_locale. Read live, an ICU or Python upgrade on
the build machine would change a generated file, or make `--check` fail
with no change in this tree. So the generators read only the snapshots kept
here, each with a header naming where, from which version and how it was
taken, and rewrite them only when asked (`--refresh-inputs`).

  icu-aliases.txt              `uconv -l`: one converter a line, its
                               canonical name first, then its aliases
  python-encodings-aliases.json  encodings.aliases.aliases
  python-windows-locale.json   locale.windows_locale (LCID -> locale name)

whatwg-labels.json, the fourth input, is a snapshot of its own (see the
README beside this file) and is not refreshed from an installed program.
"""
import json
import pathlib
import platform
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ICU_ALIASES = HERE / "icu-aliases.txt"
PYTHON_ALIASES = HERE / "python-encodings-aliases.json"
WINDOWS_LOCALE = HERE / "python-windows-locale.json"


def _run(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def _debian_package(name):
    """The installed Debian version of a package, or "" where there is none."""
    if shutil.which("dpkg-query") is None:
        return ""
    try:
        return _run(["dpkg-query", "-W", "-f=${Version}", name]).strip()
    except subprocess.CalledProcessError:
        return ""


def _write_json(path, taken_from, script, field, data):
    record = {
        "source": taken_from,
        "version": f"{platform.python_implementation()} {platform.python_version()}",
        "taken_by": f"tools/aliases/{script} --refresh-inputs",
        field: data,
    }
    path.write_text(json.dumps(record, indent=1, ensure_ascii=False) + "\n")


def _read_json(path, field):
    if not path.exists():
        sys.exit(f"missing input snapshot {path.name} (run with --refresh-inputs to take it)")
    return json.loads(path.read_text())[field]


# ICU's alias table.

def refresh_icu_aliases():
    if shutil.which("uconv") is None:
        sys.exit("uconv not found: install ICU's tools (Debian package icu-devtools) to refresh "
                 + ICU_ALIASES.name)
    version = " ".join(_run(["uconv", "--version"]).split())
    package = _debian_package("icu-devtools")
    lines = [" ".join(line.split()) for line in _run(["uconv", "-l"]).splitlines() if line.strip()]
    header = [
        "# ICU's converter alias table, as `uconv -l` prints it: one converter a line,",
        "# its canonical name first, then its aliases.",
        f"# Taken from {version}" + (f" (Debian package icu-devtools {package})" if package else ""),
        "# by tools/aliases/build_property_files.py --refresh-inputs. Do not edit; refresh it.",
    ]
    ICU_ALIASES.write_text("\n".join(header + lines) + "\n")


def icu_alias_lines():
    """Each converter's names, canonical name first."""
    if not ICU_ALIASES.exists():
        sys.exit(f"missing input snapshot {ICU_ALIASES.name} (run with --refresh-inputs to take it)")
    return [line.split() for line in ICU_ALIASES.read_text().splitlines()
            if line.strip() and not line.startswith("#")]


# Python's codec aliases.

def refresh_python_aliases():
    import encodings.aliases
    _write_json(PYTHON_ALIASES, "Python's encodings.aliases.aliases (alias -> codec module name)",
                "build_property_files.py", "aliases", dict(encodings.aliases.aliases))


def python_aliases():
    """alias -> Python codec module name, in Python's order."""
    return _read_json(PYTHON_ALIASES, "aliases")


# Python's Windows locale names.

def refresh_windows_locale():
    import locale
    _write_json(WINDOWS_LOCALE, "Python's locale.windows_locale (Windows LCID -> locale name)",
                "build_locale_table.py", "locales", {f"0x{lcid:04X}": name for lcid, name in sorted(locale.windows_locale.items())})


def windows_locale():
    """LCID -> locale name."""
    return {int(lcid, 16): name for lcid, name in _read_json(WINDOWS_LOCALE, "locales").items()}
