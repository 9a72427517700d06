#!/usr/bin/env python3
"""The preview server under load and faults, for SECONDS: wrk with 50 keep-alive connections on
loopback fetching the tour's tiles and files that another process keeps replacing by atomic
renames, while a third opens and drops slow and broken connections. Every body wrk receives is
checked against the checksums of all versions of all files (a body mixed from two versions, cut
short or foreign fails); threads, descriptors and RSS of the server are sampled throughout; the
escape attempts of the server's tests are sent again over raw sockets, each of which must be
refused (404, 400, or 414 for a request line past the server's limit) without any byte from outside
the project.

  soak.py PROJECT SERVER_PID PORT SECONDS WORK
"""
import os
import random
import socket
import struct
import subprocess
import sys
import threading
import time

HOST = "127.0.0.1"


def to_i32(v):
    return (v + (1 << 31)) % (1 << 32) - (1 << 31)


def checksum(data):
    """The checksum the wrk script computes: h = len, then h = h * 31 + each little-endian int32
    word, then each remaining byte, wrapped to int32."""
    h = len(data)
    n4 = len(data) // 4 * 4
    for (w,) in struct.iter_unpack("<i", data[:n4]):
        h = to_i32(h * 31 + w)
    for b in data[n4:]:
        h = to_i32(h * 31 + b)
    return h


LUA = r"""
local ffi = require("ffi")
local bit = require("bit")
local paths = {}
for line in io.lines("%(paths)s") do paths[#paths + 1] = line end
local valid = {}
for line in io.lines("%(sums)s") do valid[tonumber(line)] = true end
local threads = {}
function setup(thread)
  threads[#threads + 1] = thread
  thread:set("offset", #threads * 7919)
end
local i = 0
wrong, checked, statuses = 0, 0, 0
function request()
  i = i + 1
  return wrk.format("GET", paths[(offset + i) %% #paths + 1])
end
local function sum(body)
  local n = #body
  local h = n
  local words = math.floor(n / 4)
  local p = ffi.cast("const int32_t*", body)
  for k = 0, words - 1 do h = bit.tobit(h * 31 + p[k]) end
  local b = ffi.cast("const uint8_t*", body)
  for k = words * 4, n - 1 do h = bit.tobit(h * 31 + b[k]) end
  return h
end
function response(status, headers, body)
  if status ~= 200 then statuses = statuses + 1; return end
  checked = checked + 1
  if not valid[sum(body)] then wrong = wrong + 1 end
end
function done(summary, latency, requests)
  local w, c, s = 0, 0, 0
  for _, t in ipairs(threads) do w = w + t:get("wrong"); c = c + t:get("checked"); s = s + t:get("statuses") end
  io.write(string.format("checked %%d bodies: %%d wrong, %%d answers not 200\n", c, w, s))
end
"""

# Files replaced while being served: small ones the server keeps in memory, large ones it streams.
REWRITTEN = [("a.txt", 2000), ("b.json", 40000), ("c.bin", 300000), ("d.bin", 900000), ("e.bin", 1500000),
             ("f.bin", 3000000)]
VERSIONS = 8


def versions(name, size):
    out = []
    for v in range(VERSIONS):
        rnd = random.Random(f"{name}:{v}")
        n = size + rnd.randrange(-size // 10, size // 10 + 1)
        out.append(f"{name} version {v}\n".encode() + rnd.randbytes(n))
    return out


def rewriter(folder, contents, stop, counts):
    """Replaces the files by renaming complete new versions over them, at varying pace."""
    rnd = random.Random(21)
    while not stop.is_set():
        name = rnd.choice(list(contents))
        data = rnd.choice(contents[name])
        temp = os.path.join(folder, f".{name}.new")
        with open(temp, "wb") as f:
            f.write(data)
        os.rename(temp, os.path.join(folder, name))
        counts["renames"] += 1
        time.sleep(rnd.choice([0, 0.001, 0.01, 0.05]))


def slow_client(port, big, stop, counts, seed):
    """Opens connections and treats them badly: idle, half a request, a byte at a time, reading
    slowly and dropping mid-answer, resetting."""
    rnd = random.Random(seed)
    while not stop.is_set():
        kind = rnd.randrange(5)
        try:
            s = socket.create_connection((HOST, port), timeout=5)
            if kind == 0:  # connects and says nothing
                time.sleep(rnd.uniform(0.5, 3))
            elif kind == 1:  # half a request
                s.sendall(b"GET /tour.xml HTTP/1.1\r\nHo")
                time.sleep(rnd.uniform(0.5, 3))
            elif kind == 2:  # a byte at a time
                for c in b"GET /tour.xml HTTP/1.1\r\nHost: x\r\n":
                    s.send(bytes([c]))
                    time.sleep(0.1)
                    if stop.is_set():
                        break
            elif kind == 3:  # reads a large file slowly, then drops the connection
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                s.sendall(f"GET /{big} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
                for _ in range(rnd.randrange(5, 40)):
                    s.recv(1024)
                    time.sleep(0.05)
            else:  # a request, then a reset instead of a close
                s.sendall(b"GET /tour.xml HTTP/1.1\r\nHost: x\r\n\r\n")
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            s.close()
            counts["slow"] += 1
        except OSError:
            counts["slow_errors"] += 1


def sample(pid):
    status = open(f"/proc/{pid}/status").read()
    field = lambda name: int(next(l.split()[1] for l in status.splitlines() if l.startswith(name + ":")))  # noqa: E731
    return {"threads": field("Threads"), "fds": len(os.listdir(f"/proc/{pid}/fd")), "rss_mb": field("VmRSS") / 1024}


def monitor(pid, stop, samples):
    while not stop.is_set():
        samples.append(sample(pid))
        stop.wait(5)


def raw_request(port, target):
    s = socket.create_connection((HOST, port), timeout=10)
    s.sendall(f"GET {target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode("latin-1"))
    raw = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        raw += chunk
    s.close()
    return raw


def escapes(project, port, work):
    """The escape table of the server's tests and a few more, as raw bytes on the wire."""
    outside = os.path.join(work, "soak-outside")
    os.makedirs(outside, exist_ok=True)
    secret = b"outside the project"
    with open(os.path.join(outside, "secret.txt"), "wb") as f:
        f.write(secret)
    files = os.path.join(project, "files")
    for name, target in (("link.txt", os.path.join(outside, "secret.txt")), ("up", outside)):
        if not os.path.lexists(os.path.join(files, name)):
            os.symlink(target, os.path.join(files, name))
    if not os.path.exists(os.path.join(files, "pipe.js")):
        os.mkfifo(os.path.join(files, "pipe.js"))
    attempts = [
        "/../secret.txt", "/scene/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2e%2Fsecret.txt",
        "/scene/%2e%2e/%2e%2e/secret.txt", "/..\\secret.txt", "/%5c..%5csecret.txt", "/scene\\..\\..\\secret.txt",
        "/" + outside + "/secret.txt", "//etc/passwd", "/files/link.txt", "/files/up/secret.txt",
        "/files/UP/secret.txt", "/files/pipe.js", "/index.html%00.png",
        # and some more spellings
        "/files/../../soak-outside/secret.txt", "/%252e%252e/secret.txt", "/%c0%ae%c0%ae/secret.txt",
        "/.%2e/secret.txt", "/files/%2e%2e%2f%2e%2e%2fsoak-outside%2fsecret.txt", "/files/./../../secret.txt",
        "/" + "a/" * 2000 + "../" * 2001 + "secret.txt", "/%00", "/files/up%2fsecret.txt",
    ]
    bad = []
    for target in attempts:
        try:
            raw = raw_request(port, target)
        except OSError as e:
            bad.append(f"{target[:60]}: {e}")
            continue
        status = raw[9:12]
        if status not in (b"404", b"400", b"414") or secret in raw:
            bad.append(f"{target[:60]}: {raw[:12]!r}{' with the secret' if secret in raw else ''}")
    return len(attempts), bad


def main():
    project, pid, port, seconds, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    soak = os.path.join(project, "files", "soak")
    os.makedirs(soak, exist_ok=True)
    contents = {name: versions(name, size) for name, size in REWRITTEN}
    for name, data in contents.items():
        with open(os.path.join(soak, name), "wb") as f:
            f.write(data[0])
    tiles = open(os.path.join(project, "tiles.txt")).read().split()
    sums = {checksum(open(os.path.join(project, t), "rb").read()) for t in tiles}
    sums |= {checksum(d) for data in contents.values() for d in data}
    # Mostly tiles, as a viewer fetches; every rewritten file now and then.
    paths = ["/" + t for t in tiles] + [f"/files/soak/{n}" for n, _ in REWRITTEN] * max(1, len(tiles) // 30)
    random.Random(5).shuffle(paths)
    with open(os.path.join(work, "soak-paths.txt"), "w") as f:
        f.write("\n".join(paths) + "\n")
    with open(os.path.join(work, "soak-sums.txt"), "w") as f:
        f.write("\n".join(str(s) for s in sums) + "\n")
    with open(os.path.join(work, "soak.lua"), "w") as f:
        f.write(LUA % {"paths": os.path.join(work, "soak-paths.txt"), "sums": os.path.join(work, "soak-sums.txt")})

    time.sleep(1)
    start = sample(pid)
    stop = threading.Event()
    counts = {"renames": 0, "slow": 0, "slow_errors": 0}
    samples = []
    helpers = [threading.Thread(target=rewriter, args=(soak, contents, stop, counts)),
               threading.Thread(target=monitor, args=(pid, stop, samples))]
    helpers += [threading.Thread(target=slow_client, args=(port, "files/soak/f.bin", stop, counts, k)) for k in range(8)]
    for h in helpers:
        h.start()
    wrk = subprocess.run(["wrk", "-t2", "-c50", f"-d{seconds}s", "--timeout", "10s", "-s", os.path.join(work, "soak.lua"),
                          f"http://{HOST}:{port}"], capture_output=True, text=True)
    stop.set()
    for h in helpers:
        h.join()
    time.sleep(3)  # kept-alive connections close after a second of quiet
    end = sample(pid)
    tried, escaped = escapes(project, port, work)
    after = sample(pid)

    print(wrk.stdout.rstrip())
    print(f"# {counts['renames']} files replaced by rename during the run; {counts['slow']} slow or broken "
          f"connections ({counts['slow_errors']} refused or failed)")
    peak = {k: max(s[k] for s in samples) for k in start}
    for label, s in (("start", start), ("peak", peak), ("end (3 s after the load)", end), ("after the escapes", after)):
        print(f"# server {label}: {s['threads']} threads, {s['fds']} descriptors, RSS {s['rss_mb']:.1f} MB")
    # A leak grows to the end; a cache fills and then holds.
    step = max(1, len(samples) // 10)
    print("# server RSS over the run (MB): " + " ".join(f"{s['rss_mb']:.0f}" for s in samples[::step]))
    print(f"# escape attempts: {tried}, answered other than 404/400/414 or with outside bytes: {len(escaped)}")
    for e in escaped:
        print("  " + e)
    wrong = [l for l in wrk.stdout.splitlines() if l.startswith("checked ")]
    failed = (not wrong or " 0 wrong" not in wrong[0] or "Socket errors" in wrk.stdout or escaped
              or end["threads"] > start["threads"] or end["fds"] > start["fds"] + 2)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
