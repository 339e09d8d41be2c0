#!/usr/bin/python3
"""Serves the web page on this machine only (127.0.0.1) and prints its address.

    serve.py FOLDER [--port N]      (./play --web runs it on build/web)

Port 8000 by default; when that one is taken, any free port. Ctrl-C stops it.
"""

import argparse
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Files as they are, with the types a browser wants for WebAssembly, and no request log."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript", ".html": "text/html"}

    def log_message(self, *args):
        pass


def make_server(folder, port=0):
    handler = functools.partial(PageHandler, directory=folder)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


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
