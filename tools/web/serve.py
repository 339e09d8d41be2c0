#!/usr/bin/python3
"""Serves the web page on this machine only (127.0.0.1) and prints its address.

    serve.py FOLDER [--port N]      (./play --web runs it on build/web)

Port 8000 by default; when that one is taken, any free port. Ctrl-C stops it. Text, WebAssembly
and the packaged data go out gzip-compressed to a browser that takes it (Content-Encoding: gzip,
Vary: Accept-Encoding); every answer says Cache-Control: no-cache, so a browser keeps what it
fetched but asks again (a 304 when nothing changed) and always sees a new build.
"""

import argparse
import email.utils
import gzip
import http.server
import os
import sys
import threading

# Pictures and sounds inside the .data packages are already compressed, but the code, the page
# and the packages' indexes are not, and gzip costs a browser nothing to undo.
COMPRESSED_TYPES = ("text/", "application/javascript", "application/wasm", "application/json",
                    "application/manifest+json", "application/octet-stream", "image/svg+xml")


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

    def __init__(self, folder, port):
        self.folder = folder
        self._compressed = {}
        self._lock = threading.Lock()
        super().__init__(("127.0.0.1", port), PageHandler)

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


def make_server(folder, port=0):
    return PageServer(folder, port)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    try:
        server = make_server(args.folder, args.port)
    except OSError:
        server = make_server(args.folder, 0)
    url = f"http://127.0.0.1:{server.server_address[1]}/tinyvet.html"
    print(f"tinyvet: open {url} in a browser (Ctrl-C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
