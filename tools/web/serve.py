#!/usr/bin/python3
"""Serves the web page on this machine only (127.0.0.1) and prints its address.

    serve.py FOLDER [--port N] [--rate BYTES_PER_SECOND] [--latency MS]
                                    (./play --web runs it on build/web and passes these on)

Port 8000 by default; when that one is taken, any free port. Ctrl-C stops it. Text, WebAssembly
and the packaged data go out gzip-compressed to a browser that takes it (Content-Encoding: gzip,
Vary: Accept-Encoding); every answer says Cache-Control: no-cache, so a browser keeps what it
fetched but asks again (a 304 when nothing changed) and always sees a new build.

--rate and --latency make the server a slow link, the same for every browser: every answer waits
the latency before it starts, and all answers together go out at no more than the rate (200000
is 1.6 Mbit/s, a phone's slow link). The browser tests use the same link (Link, set_link) and
stop the server (stop) to try the page offline, which works in every engine, where a browser's
own offline switch may not reach its service worker.
"""

import argparse
import email.utils
import gzip
import http.server
import os
import sys
import threading
import time

# Pictures and sounds inside the .data packages are already compressed, but the code, the page
# and the packages' indexes are not, and gzip costs a browser nothing to undo.
COMPRESSED_TYPES = ("text/", "application/javascript", "application/wasm", "application/json",
                    "application/manifest+json", "application/octet-stream", "image/svg+xml")


class Link:
    """A slow link that all answers share: `rate` bytes a second (None: as fast as the machine)
    and `latency_ms` before each answer starts."""

    CHUNK = 8192

    def __init__(self, rate=None, latency_ms=0):
        self.rate = rate if rate and rate > 0 else None
        self.latency = max(0, latency_ms or 0) / 1000
        self._free_at = 0.0  # when the link has sent everything queued so far
        self._lock = threading.Lock()

    def wait_latency(self):
        if self.latency:
            time.sleep(self.latency)

    def send(self, write, data):
        if not self.rate:
            write(data)
            return
        view = memoryview(data)
        for start in range(0, len(view), self.CHUNK):
            chunk = view[start:start + self.CHUNK]
            with self._lock:
                self._free_at = max(self._free_at, time.monotonic()) + len(chunk) / self.rate
                due = self._free_at
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            write(chunk)


class _LinkWriter:
    """The answer's socket, written through the server's link; counts what it sent."""

    def __init__(self, raw, server, path):
        self.raw, self.server, self.path = raw, server, path

    def write(self, data):
        self.server.link.send(self.raw.write, data)
        self.server.count_sent(self.path, len(data))
        return len(data)

    def flush(self):
        self.raw.flush()

    def __getattr__(self, name):
        return getattr(self.raw, name)


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Files as they are, with the types a browser wants for WebAssembly, and no request log."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript", ".html": "text/html",
                      ".webmanifest": "application/manifest+json", ".ico": "image/x-icon"}

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=self.server_folder(args[2]), **kwargs)

    @staticmethod
    def server_folder(server):
        return server.folder

    def log_message(self, *args):
        pass

    def parse_request(self):
        if not super().parse_request():
            return False
        # Every answer goes out over the server's link, after its latency.
        raw = self.wfile.raw if isinstance(self.wfile, _LinkWriter) else self.wfile
        self.wfile = _LinkWriter(raw, self.server, self.path.split("?")[0])
        self.server.link.wait_latency()
        return True

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        kind = self.guess_type(path)
        wants_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if (not wants_gzip or not os.path.isfile(path)
                or not any(kind.startswith(t) for t in COMPRESSED_TYPES)):
            return super().send_head()
        stat = os.stat(path)
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(http.server.HTTPStatus.NOT_MODIFIED)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError, IndexError):
                pass
        body = self.server.compressed(path, stat)
        self.send_response(http.server.HTTPStatus.OK)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.end_headers()
        return _Body(body)


class _Body:
    """What copyfile() reads the compressed answer from."""

    def __init__(self, data):
        self.data = data

    def read(self, size=-1):
        data, self.data = (self.data, b"") if size < 0 else (self.data[:size], self.data[size:])
        return data

    def close(self):
        pass


class PageServer(http.server.ThreadingHTTPServer):
    """Serves `folder` (which may be changed while it runs) and keeps each compressed file
    until it changes on disk."""

    daemon_threads = True

    def __init__(self, folder, port, link=None):
        self.folder = folder
        self.link = link or Link()
        self.sent = {}  # bytes sent per path (without the query), headers included
        self._compressed = {}
        self._lock = threading.Lock()
        self._stopped = False
        super().__init__(("127.0.0.1", port), PageHandler)

    def set_link(self, rate=None, latency_ms=0):
        """From the next answer on, a link of that rate (bytes a second) and latency."""
        self.link = Link(rate, latency_ms)

    def count_sent(self, path, size):
        with self._lock:
            self.sent[path] = self.sent.get(path, 0) + size

    def stop(self):
        """Nothing answers on the server's address from here on (a connection is refused)."""
        with self._lock:
            if self._stopped:
                return
            self._stopped = True
        self.shutdown()
        self.server_close()

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)  # a browser that hung up is no error

    def compressed(self, path, stat):
        key = (path, stat.st_mtime_ns, stat.st_size)
        with self._lock:
            if key in self._compressed:
                return self._compressed[key]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 6)
        with self._lock:
            self._compressed = {k: v for k, v in self._compressed.items() if k[0] != path}
            self._compressed[key] = body
        return body


def make_server(folder, port=0, link=None):
    return PageServer(folder, port, link)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--rate", type=int, default=0,
                        help="bytes a second for all answers together (default: no limit)")
    parser.add_argument("--latency", type=int, default=0, help="ms before each answer starts")
    args = parser.parse_args()
    if args.rate < 0 or args.latency < 0:
        parser.error("--rate and --latency take a number of 0 or more")
    link = Link(args.rate, args.latency)
    try:
        server = make_server(args.folder, args.port, link)
    except OSError:
        server = make_server(args.folder, 0, link)
    url = f"http://127.0.0.1:{server.server_address[1]}/tinyvet.html"
    slow = f" over a {args.rate * 8 / 1e6:g} Mbit/s link" if args.rate else ""
    slow += f" with {args.latency} ms latency" if args.latency else ""
    print(f"tinyvet: open {url} in a browser{slow} (Ctrl-C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
