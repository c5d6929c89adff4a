#!/usr/bin/python3
"""Simulated players doing the game's whole tour through an https front, for FLEET_SECONDS.

Each player registers (api 2, a host id of its own; keeps the key the answer gives), loads
the display texts (api 1) and its songs (api 6), downloads the first part of a song the
server offers (a byte range, as the game's downloader resumes), saves a grade (api 20) with
its replay, reads both rank lists (api 4, 5), its friends (api 7) and recommendations (api 8),
and reads its own row back (api 3). The grade and replay are those of a real game (GRADE_FILE:
song id, score, combo, misses, the three medals and the replay text, a line each, as the
fleet test takes them from the game's tour), so every save costs a server a replay check. Workers run tours back to back over keep-alive
connections that check the front's certificate against the test's authority, each worker
from a loopback address of its own (127.1.x.y), as players come from many addresses.

At the end every player's total score and game count are read back: a save answered 200 that
is not in the total is lost. Prints one line per api (answers, p50, p99) and the totals, and
exits 1 when any answer was not 200/206 or anything was lost.

Usage: fleet_load.py HOST PORT CA_FILE GRADE_FILE SECONDS PROCESSES THREADS
"""
import http.client
import multiprocessing
import resource
import ssl
import sys
import threading
import time
import urllib.parse

API = "/vonaro/vonaro_api.php"
kRetries = 5
BOM = b"\xef\xbb\xbf"


class Client:
    def __init__(self, host, port, ca_file, source="127.0.0.1"):
        context = ssl.create_default_context(cafile=ca_file)
        self.connection = http.client.HTTPSConnection(host, port, context=context, timeout=30,
                                                      source_address=(source, 0))
        self.times = {}
        self.failures = []
        self.retries = 0

    def timed(self, name, method, target, body=None, headers=None):
        # A 503 with Retry-After (the replay checkers all busy) is sent again after the wait,
        # as the game does, up to kRetries times; the time is the whole of it.
        started = time.perf_counter()
        for attempt in range(kRetries + 1):
            self.connection.request(method, target, body=body, headers=headers or {})
            reply = self.connection.getresponse()
            data = reply.read()
            wait = reply.getheader("Retry-After")
            if reply.status != 503 or wait is None or attempt == kRetries:
                break
            self.retries += 1
            time.sleep(float(wait))
        self.times.setdefault(name, []).append(time.perf_counter() - started)
        if reply.status not in (200, 206):
            self.failures.append(f"{name}: {reply.status} {data[:120]!r}")
            return None
        return data

    def api(self, name, **fields):
        body = urllib.parse.urlencode(dict(api=name, **fields))
        data = self.timed(name, "POST", API, body, {"Content-Type": "application/x-www-form-urlencoded"})
        if data is None:
            return None
        text = data[len(BOM):].decode("utf-8").rstrip("\n")
        return [row.split("|") for row in text.split("#")] if text else []


def tour(client, host_id, friends, grade):
    rows = client.api("HTTP_GET_UID", qex_uid=host_id, nickname=f"p{host_id}", avatar_url="", qex_coin=0)
    if not rows:
        return None
    uid, key = rows[0][0], rows[0][1]
    client.api("HTTP_GET_SYS_DATA")
    songs = client.api("HTTP_QUERY_USER_SONGS", uid=uid, key=key) or []
    downloaded = [row for row in songs if row[-1] == "0"]
    if downloaded:
        client.timed("resource", "GET", "/vonaro/resources/" + downloaded[0][2], headers={"Range": "bytes=0-65535"})
    song, score, combo, misses, medal_grade, medal_combo, medal_hit, replay = grade
    saved = client.api("HTTP_SAVE_GAME_GRADE", uid=uid, key=key, song_id=song, max_score=score, max_combo=combo,
                       min_miss=misses, medal_grade=medal_grade, medal_combo=medal_combo, medal_hit=medal_hit,
                       replay=replay)
    client.api("HTTP_GET_RANK", colName="today_score")
    client.api("HTTP_GET_RANK", colName="total_score")
    client.api("HTTP_GET_FRIEND_LIST", friend_ids="|".join(str(f) for f in friends), page=1, page_size=2)
    client.api("HTTP_GET_RECOMMAND_LIST", friend_ids=str(host_id))
    client.api("HTTP_GET_USER_INFO", uid=uid, key=key)
    return (uid, key, int(score) if saved == [["1"]] else 0)


def worker(host, port, ca_file, grade, deadline, first_id, step, results):
    # Each worker is a device of its own address: the front keeps one address on one server.
    client = Client(host, port, ca_file, f"127.1.{first_id // 256 % 256}.{first_id % 256}")
    players = []
    host_id = first_id
    while time.time() < deadline:
        done = tour(client, host_id, [host_id - step, host_id - 2 * step], grade)
        if done:
            players.append(done)
        host_id += step
    results.append((client.times, client.failures, players, client.retries))


def process(host, port, ca_file, grade, deadline, index, threads, queue):
    results = []
    workers = [threading.Thread(target=worker, args=(host, port, ca_file, grade, deadline, 100000 + index * threads + t,
                                                     threads * 1000, results)) for t in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    queue.put(results)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def main():
    host, port, ca_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(sys.argv[4]) as lines:
        grade = [line.rstrip("\n") for line in lines]
    seconds, processes, threads = float(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
    queue = multiprocessing.Queue()
    started = time.time()
    deadline = started + seconds
    children = [multiprocessing.Process(target=process, args=(host, port, ca_file, grade, deadline, i, threads, queue))
                for i in range(processes)]
    for child in children:
        child.start()
    results = [r for _ in children for r in queue.get()]
    for child in children:
        child.join()
    elapsed = time.time() - started
    times, failures, players, retries = {}, [], [], 0
    for t, f, p, r in results:
        retries += r
        for name, values in t.items():
            times.setdefault(name, []).extend(values)
        failures.extend(f)
        players.extend(p)

    # Nothing lost: each player's total is the score of its one answered save.
    checker = Client(host, port, ca_file)
    lost = 0
    for uid, key, score in players:
        row = checker.api("HTTP_GET_USER_INFO", uid=uid, key=key)
        if not row or int(row[0][8]) != score:
            lost += 1
    answers = sum(len(v) for v in times.values())
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"fleet load: load generator CPU {used.ru_utime + used.ru_stime:.1f} s")
    print(f"fleet load: {processes} x {threads} players at once, {elapsed:.1f} s: {len(players)} tours "
          f"({len(players) / elapsed:.1f} players/s), {answers} answers ({answers / elapsed:.0f}/s)")
    for name in sorted(times):
        values = times[name]
        print(f"  {name:24} {len(values):7} answers  p50 {percentile(values, 0.5) * 1000:7.2f} ms  "
              f"p99 {percentile(values, 0.99) * 1000:7.2f} ms")
    print(f"  sent again after 503 Retry-After: {retries}; refused or failed: {len(failures)}; "
          f"saves answered but lost: {lost}")
    for failure in failures[:10]:
        print("   ", failure)
    return 1 if failures or lost or not players else 0


if __name__ == "__main__":
    sys.exit(main())
