#!/usr/bin/env python3
"""Serves the browser build's page on loopback, with the profile server behind the same origin.

    scripts/web-serve.py --page build-web/page [--port 0] [--profile-server http://127.0.0.1:P]

The page's files are served as a static host would serve them; every request under /apps/ goes on
to the profile server (the paths the game appends to the page's address), so the page reaches it
without crossing origins. Prints "serving http://127.0.0.1:PORT/" once it listens. A local and
test server: it binds to loopback only.
"""
import argparse
import http.server
import os
import sys
import urllib.error
import urllib.request

MAX_BODY = 64 * 1024  # a profile request is a short form
TYPES = {".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript"}


def handler_for(page, upstream):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=page, **kwargs)

        def log_message(self, fmt, *args):
            sys.stderr.write("web-serve: " + (fmt % args) + "\n")

        def end_headers(self):
            # A rebuilt page is picked up at the next load.
            self.send_header("Cache-Control", "no-cache")
            super().end_headers()

        def forward(self):
            if not upstream:
                self.send_error(404, "no profile server behind this page")
                return
            length = int(self.headers.get("Content-Length") or 0)
            if length > MAX_BODY:
                self.send_error(413)
                return
            body = self.rfile.read(length) if length else None
            request = urllib.request.Request(upstream + self.path, data=body, method=self.command)
            if self.headers.get("Content-Type"):
                request.add_header("Content-Type", self.headers["Content-Type"])
            try:
                with urllib.request.urlopen(request, timeout=30) as answer:
                    status, data, kind = answer.status, answer.read(), answer.headers.get("Content-Type")
            except urllib.error.HTTPError as e:
                status, data, kind = e.code, e.read(), e.headers.get("Content-Type")
            except (urllib.error.URLError, OSError) as e:
                self.send_error(502, "the profile server does not answer (%s)" % e)
                return
            self.send_response(status)
            if kind:
                self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            if self.path.startswith("/apps/"):
                self.forward()
            else:
                super().do_GET()

        def do_POST(self):
            if self.path.startswith("/apps/"):
                self.forward()
            else:
                self.send_error(405)

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the folder that scripts/web made")
    parser.add_argument("--port", type=int, default=0, help="0: a free one")
    parser.add_argument("--profile-server", default="", help="http://127.0.0.1:PORT of the profile server")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.page, "index.html")):
        sys.exit("web-serve: %s has no index.html; run ./scripts/web first" % args.page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port),
                                             handler_for(os.path.abspath(args.page), args.profile_server.rstrip("/")))
    print("serving http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
