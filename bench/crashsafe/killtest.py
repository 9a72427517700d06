#!/usr/bin/env python3
"""Crash safety of saves: runs commands that rewrite files and kills them (with their child
processes) with SIGKILL at random moments, then checks what was left.

  killtest.py orbisto WORK CLI PANO KILLS   orbisto-cli commands that rewrite a project's index files
  killtest.py tilemill WORK TILEMILL COMMAND_DIR KILLS PANO...   tilemill writing its XML and HTML

orbisto: after every kill each index and item document of the project (.xml, .json) is either
byte for byte what it was before the command or a complete new document (it parses: an XML
document cut short does not), none is empty or gone, and the project opens (`groups` and `scenes`
succeed). tilemill: every document and viewer file is byte for byte the one a complete run
writes (the runs write the same bytes each time) or, before the first complete write, absent.
Prints one summary line per part and exits with 1 when anything was wrong.
"""
import json
import os
import random
import re
import signal
import subprocess
import sys
import time
import xml.dom.minidom

def decode_xml(data):
    """Parses XML bytes as the project reads them: byte-order mark, UTF-16 without one, else UTF-8."""
    if data.startswith(b"\xff\xfe") or data.startswith(b"\xfe\xff") or data.startswith(b"\xef\xbb\xbf"):
        return xml.dom.minidom.parseString(data)
    if len(data) > 1 and data[1] == 0:
        text = data.decode("utf-16-le")
    elif len(data) > 1 and data[0] == 0:
        text = data.decode("utf-16-be")
    else:
        return xml.dom.minidom.parseString(data)
    return xml.dom.minidom.parseString(re.sub(r"^<\?xml[^>]*\?>", "", text).encode("utf-8"))


def problem_of(path, data):
    """Why the file is not a complete document; None when it is one."""
    if not data:
        return "empty"
    try:
        if path.endswith(".json"):
            json.loads(data.decode("utf-8-sig"))
        else:
            decode_xml(data)
    except Exception as e:  # noqa: BLE001 - any parse failure is the finding
        return f"does not parse ({str(e)[:120]})"
    return None


def documents(root):
    """Every .xml and .json below root (no temporary files), by relative path."""
    out = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in ("tiles", "cube")]
        for f in files:
            if f.startswith(".") or not (f.endswith(".xml") or f.endswith(".json")):
                continue
            p = os.path.join(folder, f)
            with open(p, "rb") as fh:
                out[os.path.relpath(p, root)] = fh.read()
    return out


def leftovers(root):
    """Temporary files of interrupted atomic saves."""
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.join(folder, f) for f in files if re.match(r"^\..+\.[A-Za-z0-9]{6}$", f) or ".tmp" in f]
    return found


def run_killed(cmd, delay, cwd=None):
    """Starts cmd in its own process group and kills the group after delay seconds (unless it ended
    before). True when the command was killed."""
    p = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    try:
        p.wait(timeout=delay)
        return False
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        return True


def timed(cmd, cwd=None):
    start = time.monotonic()
    r = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed: {r.stderr.strip()}")
    return time.monotonic() - start, r.stdout


def orbisto(work, cli, pano, kills):
    rng = random.Random(32)
    parent = os.path.join(work, "orbisto")
    subprocess.run(["rm", "-rf", parent], check=True)
    os.makedirs(parent)
    _, out = timed([cli, "create-project", "kill", "--parent", parent])
    project = out.strip()
    group = timed([cli, "groups", project])[1].split("\t")[0]
    timed([cli, "import", project, group, pano])

    def scenes():
        return [line.split("\t")[2] for line in timed([cli, "scenes", project, group])[1].splitlines()]

    counter = iter(range(1, 1 << 30))
    operations = {
        "create-group": lambda: [cli, "create-group", project, f"分组 {next(counter)}"],
        "import": lambda: [cli, "import", project, group, pano],
        "reorder": lambda: [cli, "reorder", project, group] + list(reversed(scenes())),
        "rebuild-lists": lambda: [cli, "rebuild-lists", project],
        "multires": lambda: [cli, "multires", project, group, rng.choice(scenes())],
        "import-giga": lambda: [cli, "import-giga", project, pano],
    }
    # How long each command takes when it is not killed: the kills fall anywhere in that time.
    duration = {name: timed(make())[0] for name, make in operations.items()}
    print("# orbisto-cli, seconds per command: " + ", ".join(f"{k} {v:.2f}" for k, v in duration.items()))

    bad, counts = [], {"killed": 0, "finished": 0, "old": 0, "new": 0}
    for trial in range(kills):
        name = list(operations)[trial % len(operations)]
        before = documents(project)
        # Half the kills late in the command, where most commands save.
        late = trial % 4 >= 2
        delay = rng.uniform(0.6 * duration[name], 1.1 * duration[name]) if late else rng.uniform(0, duration[name])
        killed = run_killed(operations[name](), delay)
        counts["killed" if killed else "finished"] += 1
        after = documents(project)
        for rel, data in before.items():
            if rel not in after:
                bad.append(f"{name}: {rel} is gone")
        for rel, data in after.items():
            if before.get(rel) == data:
                counts["old"] += 1
                continue
            counts["new"] += 1
            why = problem_of(rel, data)
            if why:
                bad.append(f"{name} (trial {trial}): {rel} {why}")
        for check in (["groups", project], ["scenes", project]):
            r = subprocess.run([cli] + check, capture_output=True, text=True)
            if r.returncode != 0:
                bad.append(f"{name} (trial {trial}): the project does not open: {r.stderr.strip()}")
    left = leftovers(project)
    print(f"orbisto-cli: {kills} runs ({counts['killed']} killed, {counts['finished']} finished first), "
          f"{counts['old'] + counts['new']} documents checked after them ({counts['new']} rewritten), "
          f"{len(bad)} problems, {len(left)} temporary files left by the kills")
    return bad


def tilemill(work, tool, command_dir, kills, panos):
    rng = random.Random(33)
    out = os.path.join(work, "tilemill")
    config_dir = os.path.join(work, "tilemill-config")
    subprocess.run(["rm", "-rf", out, config_dir], check=True)
    os.makedirs(out)
    # The configurations beside the application's templates, which they name relative to themselves.
    os.makedirs(config_dir)
    for name in ("xml", "sample_pano.html", "sample_tour.html", "sample_tour.config"):
        os.symlink(os.path.join(command_dir, name), os.path.join(config_dir, name))
    inputs = []
    for i, p in enumerate(panos):
        dest = os.path.join(out, f"pano{i + 1}.jpg")
        subprocess.run(["cp", p, dest], check=True)
        inputs.append(dest)
    # One document and page per panorama, then the tour document of all: writes spread over the run.
    config = os.path.join(config_dir, "killtest.config")
    with open(config, "w") as f:
        f.write("xmltemplate=xml/sample_pano.xml\nhtmltemplate=sample_pano.html\naskforxmloverwrite=false\n"
                "copyswf=false\nhtml5=true\njpegquality=80\nquiet=true\n")
    tour = os.path.join(config_dir, "killtest_tour.config")
    with open(tour, "w") as f:
        f.write("include sample_tour.config\naskforxmloverwrite=false\nquiet=true\n")
    runs = [[tool, config] + inputs, [tool, tour] + inputs]

    def outputs():
        found = {}
        for name in sorted(os.listdir(out)):
            p = os.path.join(out, name)
            if os.path.isfile(p) and not name.endswith(".jpg"):
                with open(p, "rb") as fh:
                    found[name] = fh.read()
        return found

    duration = []
    for cmd in runs:
        duration.append(timed(cmd)[0])
    reference = outputs()
    print(f"# tilemill, seconds per run: {duration[0]:.2f} (a document per panorama), {duration[1]:.2f} (tour); "
          f"files compared: {', '.join(reference)}")
    bad, killed = [], 0
    for trial in range(kills):
        k = trial % 2
        # Half the kills near the end, where the documents are written.
        delay = rng.uniform(0, duration[k]) if trial % 4 < 2 else rng.uniform(0.7 * duration[k], 1.1 * duration[k])
        killed += run_killed(runs[k], delay)
        now = outputs()
        for name, data in now.items():
            if name in reference and data != reference[name]:
                why = problem_of(name, data) if name.endswith(".xml") else "differs from a complete run's"
                bad.append(f"trial {trial}: {name} {why or 'is a complete document, but not the one written'}"
                           f" ({len(data)} of {len(reference[name])} bytes)")
        for name in reference:
            if name not in now:
                bad.append(f"trial {trial}: {name} is gone")
    left = [f for f in os.listdir(out) if ".tmp" in f]
    print(f"tilemill: {kills} runs ({killed} killed), {len(reference)} files compared after each, "
          f"{len(bad)} problems, {len(left)} temporary files left by the kills")
    return bad


def main():
    part = sys.argv[1]
    if part == "orbisto":
        bad = orbisto(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    else:
        bad = tilemill(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6:])
    for b in bad[:40]:
        print("  " + b)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
