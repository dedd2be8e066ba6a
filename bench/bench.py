#!/usr/bin/python3
"""Start-up, hand-off and memory of lumarin, side by side with the engine's floor.

Builds the program (Release, its start page pointed at our own loopback server) and the floor
programs into build-bench/, starts a private Xvfb, and runs the programs in alternating rounds.
Run it through bench/run.
"""

import argparse
import http.server
import json
import os
import platform
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PAGE_PATH = "/"
SUBRESOURCES = ("/style.css", "/picture.png")

# Where the splash picture is, from the window's top-left corner: inside the picture, below the
# banner label.
SPLASH_POINT = (300, 300)


def png(width, height):
    rows = b"".join(b"\x00" + b"".join(bytes((40 + x * 3 % 200, 90, 160 + y % 90)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


CONTENT = {
    "/": ("text/html; charset=utf-8", b"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Benchmark start page</title>
<link rel="stylesheet" href="/style.css"></head>
<body><h1>Start page</h1>
<p>A small page with one stylesheet and one image.</p>
<img src="/picture.png" width="64" height="64" alt="a picture">
</body></html>
"""),
    "/style.css": ("text/css", b"body { font-family: sans-serif; background: #eef3f8; color: #223; }\n"
                               b"h1 { font-size: 20px; } img { border: 1px solid #446; }\n"),
    "/picture.png": ("image/png", png(64, 64)),
}


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.lock = threading.Lock()
        self.log = []  # (arrival, path)

    def requests_since(self, t):
        with self.lock:
            return [(a, p) for a, p in self.log if a >= t]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        arrival = time.monotonic()
        path = self.path.split("?", 1)[0]
        with self.server.lock:
            self.server.log.append((arrival, path))
        kind, body = CONTENT.get(path, ("text/plain", b"not found\n"))
        self.send_response(200 if path in CONTENT else 404)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def raised_priority():
    """Runs in a child before exec: the X server and the programs measured get ahead of other
    work on the machine where we may raise them; otherwise they run as they are."""
    try:
        os.setpriority(os.PRIO_PROCESS, 0, -10)
    except OSError:
        pass


def listens_on(pid, path):
    """Whether the process holds a Unix socket bound to the path (or to its abstract twin)."""
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                link = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if link.startswith("socket:["):
                inodes.add(link[len("socket:["):-1])
        with open("/proc/net/unix") as f:
            next(f)
            for line in f:
                fields = line.split()
                if len(fields) >= 8 and fields[6] in inodes and fields[7] in (path, "@" + path):
                    return True
    except OSError:
        pass
    return False


def start_xvfb():
    """An X server of our own. Several starting at once with -displayfd can report a display whose
    socket another server holds: such a one is ended and another started."""
    for _ in range(10):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True, preexec_fn=raised_priority)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 20)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            xvfb.kill()
            sys.exit("bench: Xvfb did not start")
        number = number.decode().strip()
        if xvfb.poll() is None and listens_on(xvfb.pid, f"/tmp/.X11-unix/X{number}"):
            return xvfb, ":" + number
        xvfb.kill()
        xvfb.wait()
        time.sleep(0.2)
    sys.exit("bench: no display of our own")


def tree_of(root_pid):
    """Every process below root_pid, from /proc."""
    parent = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        parent[int(entry)] = int(fields[1])
    tree = {root_pid}
    grew = True
    while grew:
        grew = False
        for pid, ppid in parent.items():
            if ppid in tree and pid not in tree:
                tree.add(pid)
                grew = True
    tree.discard(root_pid)
    return sorted(tree)


def pss_of_tree(root_pid):
    """Total PSS in KiB of every process below root_pid, the share of each by name and by pid, and
    each one's largest mappings (for --json)."""
    total, parts, by_pid, mappings = 0, {}, {}, {}
    for pid in tree_of(root_pid):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                pss = next(int(line.split()[1]) for line in f if line.startswith("Pss:"))
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
            by_file, mapping = {}, "[anonymous]"
            with open(f"/proc/{pid}/smaps") as f:
                for line in f:
                    head = line.split(" ", 1)[0]
                    if "-" in head and head[0] in "0123456789abcdef":
                        fields = line.split()
                        mapping = fields[5] if len(fields) > 5 else "[anonymous]"
                    elif line.startswith("Pss:"):
                        by_file[mapping] = by_file.get(mapping, 0) + int(line.split()[1])
        except (OSError, StopIteration):
            continue
        total += pss
        parts[name] = parts.get(name, 0) + pss
        by_pid[pid] = pss
        largest = sorted(by_file.items(), key=lambda kv: -kv[1])[:12]
        mappings[f"{name} {pid}"] = dict(largest)
    return total, parts, by_pid, mappings


def resident_pages_of_tree(root_pid):
    """KiB of distinct physical pages the processes below root_pid map: what their total PSS
    would be if no process outside the tree shared their pages (on a shared machine the
    kernel's PSS moves with every other program that maps the same libraries)."""
    frames = set()
    for pid in tree_of(root_pid):
        try:
            with open(f"/proc/{pid}/smaps") as f, open(f"/proc/{pid}/pagemap", "rb") as pagemap:
                start = end = 0
                for line in f:
                    if line[0] in "0123456789abcdef" and "-" in line.split(" ", 1)[0]:
                        start, end = (int(x, 16) for x in line.split(" ", 1)[0].split("-"))
                    elif line.startswith("Rss:") and int(line.split()[1]) > 0:
                        pagemap.seek(start // 4096 * 8)
                        data = pagemap.read((end - start) // 4096 * 8)
                        for (entry,) in struct.iter_unpack("<Q", data):
                            if entry >> 63:
                                frames.add(entry & ((1 << 55) - 1))
        except OSError:
            continue
    return len(frames) * 4


class Bench:
    def __init__(self, args, server, display, probe, home):
        self.args = args
        self.server = server
        self.display = display
        self.probe = probe
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": home,
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "DISPLAY": display,
            "LANG": "C.UTF-8",
        }
        for extra in os.environ.get("BENCH_EXTRA_ENV", "").split():
            k, _, v = extra.partition("=")
            self.env[k] = v
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    def run(self, argv, handoff=False, web=False, settle=None):
        """One start of a program; returns its times (seconds) and memory."""
        cmd = [self.probe, "--timeout", "30000"]
        if handoff:
            cmd += ["--handoff", str(SPLASH_POINT[0]), str(SPLASH_POINT[1]),
                    "--settle", str(round(settle * 1000))]
        cmd += ["--"] + argv
        probe = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=self.env,
                                 preexec_fn=raised_priority,
                                 stderr=subprocess.DEVNULL if self.args.quiet else None, text=True)
        result = {}
        try:
            maps = []
            for line in probe.stdout:
                word, _, rest = line.strip().partition(" ")
                if word == "fail":
                    raise RuntimeError(f"{os.path.basename(argv[0])}: {rest}")
                if word == "done":
                    break
                if word == "pid":
                    result["pid"] = int(rest)
                elif word == "exec":
                    result["exec"] = float(rest)
                elif word == "pointer":
                    result["pointer"] = float(rest)
                elif word == "map":
                    maps.append(float(rest.split()[0]))
            else:
                raise RuntimeError(f"{os.path.basename(argv[0])}: the probe ended early")
            result["map"] = maps[0]
            if handoff:
                result["map2"] = maps[1]
            if web:
                since = result.get("pointer", result["exec"])
                deadline = time.monotonic() + 30
                while True:
                    seen = {}
                    for arrival, path in self.server.requests_since(result["exec"]):
                        seen.setdefault(path, arrival)
                    if PAGE_PATH in seen and all(p in seen for p in SUBRESOURCES):
                        break
                    if time.monotonic() > deadline:
                        raise RuntimeError(f"{os.path.basename(argv[0])}: requests seen: {sorted(seen)}")
                    time.sleep(0.005)
                result["page"] = seen[PAGE_PATH]
                result["last"] = max(seen[p] for p in SUBRESOURCES)
                result["early"] = [p for p, a in seen.items() if a < since]
                time.sleep(max(0.0, result["last"] + 2.0 - time.monotonic()))
                result["pss"], result["parts"], by_pid, result["mappings"] = pss_of_tree(probe.pid)
                # The program's own process, the one the probe started: its windows and the
                # engine's UI side, without the web, network and sandbox processes.
                result["ui"] = by_pid.get(result["pid"], 0)
                result["alone"] = resident_pages_of_tree(probe.pid)
        finally:
            probe.stdin.close()
            try:
                probe.wait(timeout=15)
            except subprocess.TimeoutExpired:
                probe.kill()
                probe.wait()
        return result


def figures_of(kind, r):
    """The figures of one run, in milliseconds and MiB."""
    ms = lambda a, b: (r[b] - r[a]) * 1000
    if kind.startswith("lumarin") or "@" in kind:
        return {
            "exec -> splash mapped": ms("exec", "map"),
            "pointer -> browser mapped": ms("pointer", "map2"),
            "pointer -> page requested": ms("pointer", "page"),
            "pointer -> last subresource": ms("pointer", "last"),
            "exec -> last subresource": ms("exec", "last"),
            "total PSS": r["pss"] / 1024,
            "UI process PSS": r["ui"] / 1024,
            "PSS if alone": r["alone"] / 1024,
        }
    if kind == "window":
        return {"exec -> window mapped": ms("exec", "map")}
    return {
        "exec -> window mapped": ms("exec", "map"),
        "exec -> page requested": ms("exec", "page"),
        "exec -> last subresource": ms("exec", "last"),
        "total PSS": r["pss"] / 1024,
        "UI process PSS": r["ui"] / 1024,
        "PSS if alone": r["alone"] / 1024,
    }


# The browser window maps this soon after the pointer, whenever the pointer comes.
MAPPED_TARGET_MS = 40.0
# The page, as a share of the bare WebKit's whole start, by the pointer's moment after the splash
# maps; other moments have no target of their own.
PAGE_TARGETS = {0.1: 0.40, 1.0: 0.15}
# The page after the program's exec, as a share of the bare WebKit's: with the pointer at 0.1 s.
START_TARGETS = {0.1: 1.00}


SPLASH_RATIOS = [
    ("splash mapped / bare window mapped", "splash/window", ("window", "exec -> window mapped"), 1.10, False),
    ("splash mapped / surf mapped", "splash/surf", ("surf", "exec -> window mapped"), 1.0, True),
]


def ratios_for(me, settle, sweep):
    """name, short name, numerator, denominator, target, strict: for one moment of the pointer. In
    a sweep the splash, the same whatever the moment, is held to its target over all runs at once."""
    splash = None if sweep else 1.10
    return [
        ("splash mapped / bare window mapped", "splash/window",
         (me, "exec -> splash mapped"), ("window", "exec -> window mapped"), splash, False),
        ("hand-off -> last subresource / bare WebKit exec -> last subresource", "hand-off/webkit",
         (me, "pointer -> last subresource"), ("webkit", "exec -> last subresource"),
         PAGE_TARGETS.get(round(settle, 3)), False),
        ("exec -> last subresource / bare WebKit exec -> last subresource", "start/webkit",
         (me, "exec -> last subresource"), ("webkit", "exec -> last subresource"),
         START_TARGETS.get(round(settle, 3)), False),
        ("total PSS / bare WebKit total PSS", "PSS/webkit",
         (me, "total PSS"), ("webkit", "total PSS"), 1.10, False),
        ("PSS if alone / bare WebKit PSS if alone", "PSS-alone/webkit",
         (me, "PSS if alone"), ("webkit", "PSS if alone"), 1.10, False),
        ("UI process PSS / bare WebKit UI process PSS", "UI-PSS/webkit",
         (me, "UI process PSS"), ("webkit", "UI process PSS"), None, False),
        ("splash mapped / surf mapped", "splash/surf",
         (me, "exec -> splash mapped"), ("surf", "exec -> window mapped"), None if sweep else 1.0, True),
        ("hand-off -> last subresource / surf exec -> last subresource", "hand-off/surf",
         (me, "pointer -> last subresource"), ("surf", "exec -> last subresource"), 1.0, True),
        ("total PSS / surf total PSS", "PSS/surf",
         (me, "total PSS"), ("surf", "total PSS"), 1.0, True),
        ("PSS if alone / surf PSS if alone", "PSS-alone/surf",
         (me, "PSS if alone"), ("surf", "PSS if alone"), 1.0, True),
    ]


def label(kind):
    if "@" in kind:
        program, settle = kind.split("@")
        return f"{program} {settle} s"
    return {"window": "bare window", "webkit": "bare WebKit", "surf": "surf"}[kind]


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            model = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"], capture_output=True,
                            text=True).stdout.strip()
    return f"{os.cpu_count()} x {model}, Linux {platform.release()}, WebKitGTK {webkit}"


def verdict(value, target, strict):
    if target is None:
        return "", True
    met = value < target if strict else value <= target
    return f"{'<' if strict else '<='} {target:.2f} {'met' if met else 'MISSED'}", met


def report(rounds, kinds, args):
    out = []
    out.append(f"machine: {machine()}")
    settles = ", ".join(f"{s:g}" for s in args.settle)
    out.append(f"rounds: {len(rounds)} after a warm-up; pointer {settles} s after the splash maps")
    out.append("")
    out.append(f"{'program':<14} {'figure':<30} {'median':>9} {'min':>9} {'max':>9}")
    for kind in kinds:
        for name in rounds[0][kind]:
            values = [r[kind][name] for r in rounds]
            unit = "MiB" if "PSS" in name else "ms"
            out.append(f"{label(kind):<14} {name:<30} {statistics.median(values):>9.1f} "
                       f"{min(values):>9.1f} {max(values):>9.1f} {unit}")
    summary = []
    all_met = True
    for program, settle in [(p, s) for p in ["lumarin"] + args.compared for s in args.settle]:
        me = f"{program}@{settle:g}"
        if me not in kinds:
            continue
        # The earlier program is measured for comparison: its figures hold no target.
        checked = program == "lumarin"
        out.append("")
        title = f"{label(me)} after the splash maps (per round)" + ("" if checked else ", for comparison")
        out.append(f"{title:<68} {'median':>7} {'min':>7} {'max':>7}  target")
        parts = []
        mapped = [r[me]["pointer -> browser mapped"] for r in rounds]
        goal, met = verdict(statistics.median(mapped), MAPPED_TARGET_MS if checked else None, False)
        all_met = all_met and met
        out.append(f"{'pointer -> browser mapped (ms)':<68} {statistics.median(mapped):>7.1f} "
                   f"{min(mapped):>7.1f} {max(mapped):>7.1f}  {goal.replace('.00', ' ms', 1)}")
        parts.append(f"mapped {statistics.median(mapped):.0f} ms{'' if met else ' (missed)'}")
        for name, short, (ka, fa), (kb, fb), target, strict in ratios_for(me, settle, len(args.settle) > 1):
            if kb not in kinds:
                continue
            values = [r[ka][fa] / r[kb][fb] for r in rounds]
            median = statistics.median(values)
            goal, met = verdict(median, target if checked else None, strict)
            all_met = all_met and met
            out.append(f"{name:<68} {median:>7.2f} {min(values):>7.2f} {max(values):>7.2f}  {goal}")
            parts.append(f"{short} {median:.2f}{'' if met else ' (missed)'}")
        if checked:
            summary.append(f"{settle:g} s: " + ", ".join(parts))
    mine = [f"lumarin@{settle:g}" for settle in args.settle]
    if len(args.settle) > 1 and all(k in kinds for k in mine):
        out.append("")
        out.append(f"{'the splash, over every run of the sweep (per run)':<68} {'median':>7} {'min':>7} {'max':>7}  target")
        parts = []
        for name, short, (kb, fb), target, strict in SPLASH_RATIOS:
            if kb not in kinds:
                continue
            values = [r[k]["exec -> splash mapped"] / r[kb][fb] for r in rounds for k in mine]
            median = statistics.median(values)
            goal, met = verdict(median, target, strict)
            all_met = all_met and met
            out.append(f"{name:<68} {median:>7.2f} {min(values):>7.2f} {max(values):>7.2f}  {goal}")
            parts.append(f"{short} {median:.2f}{'' if met else ' (missed)'}")
        summary.append("splash: " + ", ".join(parts))
    out.append("")
    out.append("summary: " + "; ".join(summary) + (" - all targets met" if all_met else " - TARGETS MISSED"))
    return "\n".join(out), all_met


def build(args, port, source=ROOT, build_dir=None):
    build_dir = build_dir or os.path.join(ROOT, args.build_dir)
    configure = ["cmake", "-S", source, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DLUMARIN_BUILD_TESTS=OFF", "-DLUMARIN_BUILD_BENCH=ON",
                 f"-DSTART_PAGE_ADDRESS=127.0.0.1:{port}"]
    subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir], check=True,
                   stdout=subprocess.DEVNULL if args.quiet else None)
    return build_dir


def settles(text):
    values = [float(v) for v in text.split(",") if v.strip()]
    if not values or any(v < 0 or v > 10 for v in values):
        raise argparse.ArgumentTypeError("seconds between 0 and 10, comma-separated")
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=15, help="measured rounds after the warm-up (at least 7)")
    parser.add_argument("--settle", type=settles, default=[1.0],
                        help="seconds between the splash window's map and the pointer motion; several, "
                             "comma-separated, run side by side in each round (a sweep)")
    parser.add_argument("--pause", type=float, default=1.0,
                        help="seconds of rest between two runs, for the system to settle")
    parser.add_argument("--no-surf", action="store_true", help="leave surf out even where it is installed")
    parser.add_argument("--build-dir", default="build-bench")
    parser.add_argument("--only", choices=["lumarin", "compared", "window", "webkit", "surf"], action="append",
                        help="run only these programs (no ratios for the others)")
    parser.add_argument("--quiet", action="store_true", help="hide the programs' own output")
    parser.add_argument("--json", help="also write every run's figures to this file")
    parser.add_argument("--compare", metavar="REVISION", action="append", default=[],
                        help="also measure the program as it is at this git revision (or in this source "
                             "folder), side by side; repeatable")
    args = parser.parse_args()
    if args.rounds < 7 and not args.only:
        parser.error("at least 7 rounds")

    server = Server()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    build_dir = build(args, port)
    url = f"http://127.0.0.1:{port}/"

    programs = {f"lumarin@{settle:g}": ([os.path.join(build_dir, "lumarin")], dict(handoff=True, web=True,
                                                                                   settle=settle))
                for settle in args.settle}
    scratch = tempfile.mkdtemp(prefix="lumarin-bench-compared-") if args.compare else None
    args.compared = []
    for number, what in enumerate(args.compare):
        # Other sources, as committed or as a folder holds them, built the same way beside ours.
        source = what if os.path.isdir(what) else os.path.join(scratch, f"src{number}")
        if source != what:
            os.makedirs(source)
            archive = subprocess.run(["git", "-C", ROOT, "archive", what], check=True, capture_output=True)
            subprocess.run(["tar", "-x", "-C", source], input=archive.stdout, check=True)
        name = os.path.basename(os.path.normpath(what)) if source == what else what
        compared_dir = build(args, port, source, os.path.join(scratch, f"build{number}"))
        args.compared.append(name)
        programs.update({f"{name}@{settle:g}": ([os.path.join(compared_dir, "lumarin")],
                                                dict(handoff=True, web=True, settle=settle))
                         for settle in args.settle})
    programs.update({
        "window": ([os.path.join(build_dir, "bench", "floor-window")], {}),
        "webkit": ([os.path.join(build_dir, "bench", "floor-webkit"), url], dict(web=True)),
    })
    surf = shutil.which("surf")
    if surf and not args.no_surf:
        programs["surf"] = ([surf, url], dict(web=True))
    elif not args.no_surf:
        print("bench: surf is not installed; running without it", file=sys.stderr)
    kinds = [k for k in programs
             if not args.only or ("lumarin" if k.startswith("lumarin@") else "compared" if "@" in k else k) in args.only]

    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="lumarin-bench-")
    bench = Bench(args, server, display, os.path.join(build_dir, "bench", "bench-probe"), home)
    rounds, raw = [], []
    try:
        for number in range(args.rounds + 1):
            order = kinds if number % 2 == 0 else list(reversed(kinds))
            figures = {}
            for kind in order:
                argv, options = programs[kind]
                try:
                    result = bench.run(argv, **options)
                except RuntimeError as error:
                    # One start that went wrong on a shared machine is tried once more, and said.
                    print(f"bench: {kind}: {error}; once more", file=sys.stderr)
                    time.sleep(args.pause)
                    result = bench.run(argv, **options)
                if result.get("early"):
                    raise RuntimeError(f"{kind} requested {result['early']} before the hand-off")
                figures[kind] = figures_of(kind, result)
                raw.append({"round": number, "program": kind, "figures": figures[kind],
                            "pss_parts": result.get("parts", {}),
                            "pss_mappings": result.get("mappings", {})})
                time.sleep(args.pause)
            which = "warm-up" if number == 0 else f"round {number}"
            print(f"bench: {which}: " + "; ".join(
                f"{label(k)} " + " ".join(f"{v:.0f}" for v in figures[k].values()) for k in kinds),
                file=sys.stderr)
            if number > 0:
                rounds.append(figures)
    finally:
        xvfb.terminate()
        xvfb.wait()
        server.shutdown()
        shutil.rmtree(home, ignore_errors=True)
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)

    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine": machine(), "runs": raw}, f, indent=1)
    text, all_met = report(rounds, kinds, args)
    print(text)
    # With every program measured, a missed target fails the run.
    if not args.only and not all_met:
        sys.exit(1)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
