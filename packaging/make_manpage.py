#!/usr/bin/env python3
"""Writes the man page quillmarsh(6) from the command line's own help: `quillmarsh --help` and
`quillmarsh <command> --help` for every command it lists, so the page says what the program
says. The test manpage_in_step runs it with --check, which fails when the committed page and
the help have parted; run it without --check to write the page again.

  make_manpage.py BINARY [OUT] [--check]     (OUT: packaging/quillmarsh.6)
"""

import argparse
import difflib
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OPTION_COLUMN = 30  # where CLI11 starts an option's description


def run_help(binary, *words):
    out = subprocess.run([binary, *words, "--help"], capture_output=True, text=True, check=True,
                         env=dict(os.environ, COLUMNS="80")).stdout
    # The usage line names the program as it was started.
    return re.sub(r"^Usage: \S+", "Usage: quillmarsh", out, flags=re.M)


def sections(text):
    """(description, usage, {heading: [entry lines]}) of one help text."""
    lines = text.rstrip("\n").split("\n")
    desc, usage, parts, current = [], "", {}, None
    for line in lines:
        if line.startswith("Usage: "):
            usage = line[len("Usage: "):]
        elif re.match(r"^[A-Z][a-z]+:$", line):
            current = line[:-1]
            parts[current] = []
        elif current is None:
            if line.strip():
                desc.append(line.strip())
        elif line.strip():
            parts[current].append(line)
    return " ".join(desc), usage, parts


def entries(lines):
    """[(head, description)] of a section's lines: a head at two spaces, its description after
    the column or on the lines below."""
    out = []
    for line in lines:
        if line.startswith("  ") and not line.startswith(" " * OPTION_COLUMN):
            head, rest = line[2:OPTION_COLUMN].rstrip(), line[OPTION_COLUMN:].strip()
            if len(line) > OPTION_COLUMN and line[OPTION_COLUMN - 1] != " ":
                head, rest = line.strip(), ""  # a head longer than the column
            out.append([head, rest])
        elif out:
            out[-1][1] = (out[-1][1] + " " + line.strip()).strip()
    return out


def roff(text):
    """Text safe in a roff line: backslashes and hyphens escaped, no line starting with a dot."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def option_list(items):
    out = []
    for head, desc in items:
        out += [".TP", "\\fB%s\\fR" % roff(head), roff(desc)]
    return out


def changelog_date(version):
    path = os.path.join(HERE, "..", "CHANGELOG.md")
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = re.match(r"^## \[?%s\]?\s+-\s+(\S+)" % re.escape(version), line)
                if m:
                    return m.group(1)
    except OSError:
        pass
    return ""


def page(binary):
    version = subprocess.run([binary, "--version"], capture_output=True, text=True,
                             check=True).stdout.strip().split()[-1]
    desc, usage, parts = sections(run_help(binary))
    commands = entries(parts.get("Subcommands", []))
    out = ['.\\" Written by packaging/make_manpage.py from quillmarsh --help; do not edit.',
           '.TH QUILLMARSH 6 "%s" "Quillmarsh %s" "Games"' % (changelog_date(version), version),
           ".SH NAME", "quillmarsh \\- " + roff(desc.rstrip(".")),
           ".SH SYNOPSIS", ".B quillmarsh", roff(usage[len("quillmarsh "):])]
    helps = {}
    for name, _ in commands:
        helps[name] = sections(run_help(binary, name))
        out += [".br", ".B quillmarsh", roff(helps[name][1][len("quillmarsh "):])]
    out += [".SH DESCRIPTION", roff(desc),
            "Without a command it opens the game in a window on its main menu.",
            ".SH OPTIONS"] + option_list(entries(parts.get("Options", [])))
    out.append(".SH COMMANDS")
    for name, summary in commands:
        cdesc, cusage, cparts = helps[name]
        out += [".SS %s" % roff(name), roff(cdesc), ".PP", "Usage: \\fB%s\\fR" % roff(cusage)]
        for heading in ("Positionals", "Options"):
            if cparts.get(heading):
                out += [".PP", "%s:" % heading, ".RS"] + option_list(entries(cparts[heading]))
                out.append(".RE")
    out += [".SH EXIT STATUS",
            "0 on success; 1 when a played level was not completed, a check of validate did "
            "not hold or the window cannot open; 2 on bad input.",
            ".SH ENVIRONMENT", ".TP", ".B QUILLMARSH_DATA_DIR",
            "The folder of the settings store when \\fB\\-\\-data\\-dir\\fR is not given.",
            ".SH FILES", ".TP", ".I /usr/share/games/quillmarsh",
            "The game's resources (scenes, art, sounds, texts, its privacy policies); a build "
            "reads the \\fIassets\\fR folder beside its executable instead.",
            ".TP", ".I ~/.local/share/Tarrowby/Quillmarsh",
            "The settings store: progress, switches, the bridges drawn ($XDG_DATA_HOME when "
            "set). Removing the package leaves it.",
            ".SH SEE ALSO", "/usr/share/doc/quillmarsh/changelog.gz"]
    return "\n".join(out) + "\n"


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("binary")
    p.add_argument("out", nargs="?", default=os.path.join(HERE, "quillmarsh.6"))
    p.add_argument("--check", action="store_true")
    a = p.parse_args(argv[1:])
    text = page(a.binary)
    if not a.check:
        with open(a.out, "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    try:
        with open(a.out, encoding="utf-8") as f:
            have = f.read()
    except OSError:
        have = ""
    if have == text:
        return 0
    sys.stdout.writelines(difflib.unified_diff(have.splitlines(True), text.splitlines(True),
                                               a.out, "from --help"))
    print("%s is not the command line's help; write it again with "
          "python3 packaging/make_manpage.py build/release/quillmarsh" % a.out)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
