"""The README's scripting examples, taken from its own text, run against the real app: switched on
in api_config.json as the README says, then its curl lines and its Python example."""
import ast
import json
import os
import re
import subprocess
import sys

import pytest

import support

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
API_LINE = re.compile(r"^\[Tessarin API\] Listening on http://127\.0\.0\.1:\d+$")
README_API, README_TOKEN = "http://127.0.0.1:57321/api", "paste-the-token-here"


def readme_block(language):
    """The one ```language block of the README's Scripting section, with this run's address and token."""
    with open(os.path.join(ROOT, "README.md")) as f:
        text = f.read()
    section = text.split("\n## Scripting\n", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"^```%s\n(.*?)^```$" % language, section, re.S | re.M)
    assert len(blocks) == 1, "one %s example in the Scripting section" % language
    return blocks[0]


class Output(support.CollectedLines):
    """A started example's standard output, collected line by line."""

    def __init__(self, args):
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        super().__init__(proc, proc.stdout)

    def wait(self, pred, timeout=30):
        with self.cond:
            self.cond.wait_for(lambda: any(pred(line) for line in self.lines) or self.proc.poll() is not None,
                               timeout * support.SLOW)
            return [line for line in self.lines if pred(line)]


@pytest.fixture(scope="module")
def api(paths):
    root, env = support.fresh_env(os.path.abspath(paths.work), "readme")  # GLib ignores a relative XDG_DATA_HOME
    port = support.free_port()
    support.write_api_config(env, port)  # as the first start writes it: switched off, no token
    app = support.AppProcess(paths.app, env)
    assert app.wait_line(API_LINE) is not None, app.lines
    off = support.Api(port, "")
    assert off.request("GET", "/api/nodes") == (503, b'{"error":"API is disabled. Enable it in Preferences -> API."}')
    # Switched on in the file, as the README tells: the next request sees it.
    token = support.new_token()
    config = os.path.join(support.projects_folder(env), "api_config.json")
    with open(config) as f:
        settings = json.load(f)
    settings.update(enabled=True, token=token)
    with open(config, "w") as f:
        json.dump(settings, f)
    on = support.Api(port, token)
    assert support.wait_for(lambda: on.request("GET", "/api/nodes")[0] == 200)
    assert off.request("GET", "/api/nodes")[0] == 401
    yield on
    app.stop()


def example(block, api):
    assert block.count(README_API) == 1 and block.count(README_TOKEN) == 1
    return block.replace(README_API, "http://127.0.0.1:%d/api" % api.port).replace(README_TOKEN, api.token)


CREATED = 'data: {"kind":"node","action":"created"}'


def changes_reach(api, out, match):
    """Creates nodes until the started example prints the event (its stream may still be opening)."""
    for i in range(10):
        status, body = api.request("POST", "/api/nodes", json.dumps({"title": "Seen %d" % i, "x": 0, "y": 0}))
        assert status == 201
        if out.wait(match, 3):
            return True
    return False


def test_the_curl_lines_create_find_and_follow(api):
    out = Output(["bash", "-c", example(readme_block("sh"), api)])
    try:
        # curl writes the answers without line breaks: they end up on the line of the first event.
        assert changes_reach(api, out, lambda line: line.endswith(CREATED)), out.lines
        text = "\n".join(out.lines)
        assert text.startswith('{"status":"ok"') and text.count('"title":"Demand"') == 2, out.lines
    finally:
        out.stop()
    titles = [n["title"] for n in api.graph()["nodes"]]
    assert titles.count("Demand") == 1, titles


def test_the_python_example_builds_traces_and_follows(api):
    before = {n["id"] for n in api.graph()["nodes"]}
    out = Output([sys.executable, "-u", "-c", example(readme_block("python"), api)])
    try:
        traced = out.wait(lambda line: line.startswith("[{"))
        assert traced, out.lines
        hops = ast.literal_eval(traced[0])
        graph = api.graph()
        made = [n for n in graph["nodes"] if n["id"] not in before]
        assert sorted(n["title"] for n in made) == ["Demand", "Price"]
        ids = {n["title"]: n["id"] for n in made}
        assert hops == [{"id": ids["Demand"], "hop": 0}, {"id": ids["Price"], "hop": 1}]
        # Each carries the first option's slug of the first parameter with options.
        status, body = api.request("GET", "/api/settings")
        settings = json.loads(body)
        edge = next(e for e in graph["edges"] if e["sourceId"] == ids["Demand"])
        assert edge["targetId"] == ids["Price"]
        for records, defs in ((made, settings["paramDefs"]), ([edge], settings["edgeParamDefs"])):
            chosen = next(d for d in defs if d["options"])
            for record in records:
                values = {v["paramDefId"]: v["value"] for v in record["paramValues"]}
                assert values.get(chosen["id"]) == chosen["options"][0]["valueSlug"], record["paramValues"]
        # The script follows the event stream: a change after its start reaches it.
        assert changes_reach(api, out, lambda line: line == CREATED), out.lines
    finally:
        out.stop()
