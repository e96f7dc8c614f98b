"""Handing a package to the mail client. The tests' wine prefix has its own
mail client, which records the message; a mail or browser handler of the
host's (stood in for here by xdg-email and xdg-open on the PATH) is never
reached."""
import os
import stat
import subprocess

import harness
from e2ecase import E2ECase


def host_handlers(work):
    """Stand-ins for the host's desktop handlers: an environment whose PATH
    finds them first, and the file they write when called."""
    called = os.path.join(work, "host-handler-called")
    if os.path.exists(called):
        os.remove(called)
    bin_dir = os.path.join(work, "host-bin")
    os.makedirs(bin_dir, exist_ok=True)
    for name in ("xdg-email", "xdg-open"):
        path = os.path.join(bin_dir, name)
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\necho {name} \"$@\" >> '{called}'\n")
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return {"PATH": bin_dir + os.pathsep + os.environ["PATH"]}, called


class Mail(E2ECase):
    def test_setup_file_is_zipped_and_handed_to_the_mail_client(self):
        work = os.path.join(harness.WORK, "mail")
        os.makedirs(work, exist_ok=True)
        env, host_called = host_handlers(work)
        self.desktop.clear_mail()

        folder = os.path.join(self.desktop.prefix, "drive_c", "out", "NewSaver")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "setup.exe"), "wb") as f:
            f.write(b"MZ" + bytes(range(256)) * 64)

        tool = self.desktop.tool("qbhost", "mail", "NewSaver", "C:\\out\\NewSaver\\setup.exe",
                                 stdout=subprocess.PIPE, env=env)
        out, _ = tool.communicate(timeout=harness.DEADLINE)
        self.assertEqual(tool.returncode, 0, out)
        archive = os.path.join(folder, "setup.zip")
        self.assertEqual(subprocess.run(["unzip", "-Z1", archive], capture_output=True, text=True).stdout,
                         "setup.exe\n")
        mail = self.desktop.sent_mail()
        self.assertEqual(mail["subject"], "NewSaver")
        self.assertEqual(mail["body"], "")
        self.assertEqual(mail["attach"], ["C:\\out\\NewSaver\\setup.zip"])
        self.assertFalse(os.path.exists(host_called))
