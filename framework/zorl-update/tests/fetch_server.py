#!/usr/bin/env python3
"""A local HTTPS server for the updater's network tests, on 127.0.0.1 only.

It makes its own certificate authority and server certificate with openssl in the given
folder, listens on a port the system picks and prints "port N" once it is ready. It stops
when its standard input closes (the test that started it has ended) or after its lifetime.

Paths choose the behaviour:
  /feed/ok/...           200 with a JSON document that echoes the request path
  /feed/json503/...      503 with a JSON body
  /feed/html503/...      503 with an HTML body
  /feed/big/...          200 with a JSON document over 256 KiB
  /feed/exact/...        200 with a JSON document of exactly 256 KiB
  /feed/redirect/...     302 to /feed/ok/... with a JSON body
  /dl/range/NAME         the file NAME of the root folder, honouring an open-ended Range
                         (206, or 416 when it starts at or past the end)
  /dl/whole/NAME         the whole file with 200 whatever the Range
  /dl/refuse/NAME        416 when a Range is asked for, else the whole file
  /dl/cutN/NAME          like range, but the connection closes after N bytes of the body
  /dl/chunked/NAME       the whole file in chunks, with no length in the head
  /dl/redirect/NAME      302 to /dl/range/NAME
  /dl/statusN/NAME       status N with a short text body
  /dl/drip/NAME          one byte every 0.2 s
  /dl/silent/NAME        no answer until the lifetime ends
Each request is appended to the log file as one JSON line before it is answered.
"""

import argparse
import http.server
import json
import os
import re
import ssl
import subprocess
import sys
import threading
import time


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)

    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    run("req", "-x509", *curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Updater Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *curve, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
        "server.pem", "-days", "2", "-extfile", "server.ext")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    log_path = None
    log_lock = threading.Lock()
    lifetime = 60.0

    def log_message(self, *args):
        pass

    def note(self):
        entry = {"path": self.path, "range": self.headers.get("Range"), "agent": self.headers.get("User-Agent"),
                 "peer": self.client_address[1]}
        with self.log_lock, open(self.log_path, "a") as log:
            log.write(json.dumps(entry) + "\n")

    def answer(self, status, body, kind="application/json", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.note()
        parts = self.path.split("/", 3)
        if len(parts) < 4:
            return self.answer(404, b"{}")
        _, area, mode, rest = parts
        if area == "feed":
            return self.feed(mode, rest)
        if area == "dl":
            return self.download(mode, rest)
        self.answer(404, b"{}")

    def feed(self, mode, rest):
        echo = json.dumps({"path": self.path}).encode()
        if mode == "ok":
            return self.answer(200, echo)
        if mode == "json503":
            return self.answer(503, b'{"error": "down for maintenance"}')
        if mode == "html503":
            return self.answer(503, b"<html><body>Service Unavailable</body></html>", "text/html")
        if mode == "big":
            return self.answer(200, json.dumps({"pad": "x" * (300 * 1024)}).encode())
        if mode == "exact":
            # {"pad": "xx…"} of exactly 256 KiB.
            return self.answer(200, json.dumps({"pad": "x" * (256 * 1024 - 11)}).encode())
        if mode == "redirect":
            return self.answer(302, echo, extra=[("Location", "/feed/ok/" + rest)])
        self.answer(404, b"{}")

    def download(self, mode, name):
        path = os.path.join(self.root, os.path.basename(name))
        if mode.startswith("status"):
            return self.answer(int(mode[6:]), b"no", "text/plain")
        if mode == "redirect":
            return self.answer(302, b"moved", "text/plain", [("Location", "/dl/range/" + name)])
        if mode == "silent":
            time.sleep(self.lifetime)
            return
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            return self.answer(404, b"missing", "text/plain")
        asked = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range") or "")
        if mode == "refuse" and self.headers.get("Range"):
            return self.answer(416, b"", "text/plain", [("Content-Range", "bytes */%d" % len(data))])
        if mode == "chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for at in range(0, len(data), 4096):
                piece = data[at:at + 4096]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        start = 0
        status = 200
        extra = []
        if asked and mode in ("range", "drip") or asked and mode.startswith("cut"):
            start = int(asked.group(1))
            if start >= len(data):
                return self.answer(416, b"", "text/plain", [("Content-Range", "bytes */%d" % len(data))])
            status = 206
            extra = [("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))]
        body = data[start:]
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        for header in extra:
            self.send_header(*header)
        self.end_headers()
        if mode.startswith("cut"):
            self.wfile.write(body[:int(mode[3:])])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "drip":
            for at in range(len(body)):
                self.wfile.write(body[at:at + 1])
                self.wfile.flush()
                time.sleep(0.2)
            return
        # Large files go in pieces, so a client reading slowly is not sent everything at once.
        view = memoryview(body)
        for at in range(0, len(body), 1 << 20):
            self.wfile.write(view[at:at + (1 << 20)])


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that stop reading (a cancel, a cap, a limit) are part of the tests.
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True, help="certificates, the log and the served files")
    parser.add_argument("--lifetime", type=float, default=60.0, help="seconds before the server stops by itself")
    args = parser.parse_args()

    make_certificates(args.folder)
    Handler.root = os.path.join(args.folder, "files")
    os.makedirs(Handler.root, exist_ok=True)
    Handler.log_path = os.path.join(args.folder, "requests.log")
    Handler.lifetime = args.lifetime
    open(Handler.log_path, "w").close()

    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.folder, "server.pem"), os.path.join(args.folder, "server.key"))
    # The handshake happens in the request thread, so a client that stalls holds up no one else.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    def stop_when_orphaned():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=stop_when_orphaned, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
