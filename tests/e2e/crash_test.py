"""A start that fails: exit code 101 and the crash record."""
import os
import re
import subprocess

import pytest

import support

TIME = r"\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00\] "


@pytest.mark.parametrize("what,content,error", [
    # a damaged tab list: the reader's error with its place
    ("tabs.json", '{"activeTabId": "a", "tabs": [', "EOF while parsing a list at line 1 column 30"),
    ("tabs.json", '{"tabs": []}', "missing field `activeTabId` at line 1 column 12"),
    # a folder that cannot be made
    ("projects", None, "File exists (os error 17)"),
])
def test_a_failing_start_exits_101_with_its_crash_record(paths, what, content, error):
    root, env = support.fresh_env(paths.work, "crash")
    data = support.data_folder(env)
    os.makedirs(os.path.join(data, "logs"))
    if what == "projects":
        with open(os.path.join(data, "projects"), "w") as f:
            f.write("not a folder")
    else:
        support.write_api_config(env, support.free_port())
        with open(os.path.join(data, "projects", what), "w") as f:
            f.write(content)
    proc = subprocess.run([paths.app], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    assert proc.returncode == 101
    crash = os.path.join(data, "logs", "crash.log")
    text = open(crash).read() if os.path.exists(crash) else ""
    record = re.compile("^" + TIME + r"panicked at src/shell/shell\.cpp:\d+:\d+:\n" +
                        re.escape("Failed to setup app: error encountered during setup hook: " + error) + "\n$")
    assert record.match(text), text
    assert (text + "\n") in proc.stderr, "the record and an empty line go to the error stream"
    if content is not None:
        with open(os.path.join(data, "projects", what)) as f:
            assert f.read() == content, "the damaged file is left as it was"
