"""scripts/web/deb_src_entries.py: which of a machine's apt entries get a deb-src twin."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "web",
                      "deb_src_entries.py")


def entries(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = os.path.join(root, "etc/apt", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return subprocess.run([sys.executable, SCRIPT, root], check=True, capture_output=True,
                              text=True).stdout.strip()


class DebSrcEntries(unittest.TestCase):
    def test_deb822_entries_of_debian_are_mirrored_and_others_left_out(self):
        out = entries({"sources.list.d/debian.sources": (
            "Types: deb\n"
            "# a comment\n"
            "URIs: http://deb.debian.org/debian\n"
            "Suites: bookworm bookworm-updates\n"
            "Components: main\n"
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n"
            "\n"
            "Types: deb\n"
            "URIs: https://deb.nodesource.com/node_20.x\n"
            "Suites: nodistro\n"
            "Components: main\n"
            "Signed-By: /usr/share/keyrings/nodesource.gpg\n"
            "\n"
            "Types: deb\n"
            "URIs: http://deb.debian.org/debian-security\n"
            "Suites: bookworm-security\n"
            "Components: main\n"
            "Enabled: no\n")})
        self.assertEqual(out, "Types: deb-src\n"
                              "URIs: http://deb.debian.org/debian\n"
                              "Suites: bookworm bookworm-updates\n"
                              "Components: main\n"
                              "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg")

    def test_one_line_entries_keep_their_signer_and_skip_sources_and_comments(self):
        out = entries({"sources.list": (
            "# deb http://deb.debian.org/debian bookworm main\n"
            "deb-src http://deb.debian.org/debian bookworm main\n"
            "deb [arch=amd64 signed-by=/k.gpg] http://ftp.de.debian.org/debian bookworm main contrib\n"
            "deb http://packages.cloud.google.com/apt cloud-sdk main\n")})
        self.assertEqual(out, "Types: deb-src\n"
                              "URIs: http://ftp.de.debian.org/debian\n"
                              "Suites: bookworm\n"
                              "Components: main contrib\n"
                              "Signed-By: /k.gpg")

    def test_our_own_file_is_not_mirrored_again_and_nothing_gives_nothing(self):
        self.assertEqual(entries({"sources.list.d/quillmarsh-deb-src.sources": (
            "Types: deb\nURIs: http://deb.debian.org/debian\nSuites: x\nComponents: main\n")}), "")


if __name__ == "__main__":
    unittest.main()
