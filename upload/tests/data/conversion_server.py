#!/usr/bin/env python3
"""A stand-in conversion server for the upload tests, on 127.0.0.1 only.

Usage: conversion_server.py FOLDER [--tls CERT KEY] [--answer N=SPEC]... [--lifetime SECONDS]

Prints the port it listens on and serves HTTP/1.0 until it is killed or its
lifetime (default 120 s) ends. Each connection may stand still for 10 s.

Every request is kept: FOLDER/request-NNN.head (request line and headers)
and FOLDER/request-NNN.body (the body as it came), NNN counting from 001.

Without an answer of its own a request is answered as a conversion server
would: the start request (it has a "fileSize" field) and every part with
200; the data of each accepted part is added to FOLDER/upload-<randomID>.b64,
and the last part ("LAST") is answered with the path "/lms/view/<randomID>/".

--answer N=SPEC answers request N instead:
  empty        read the request, close the connection without a word
  CODE         that status and an empty body (a part's data is not kept)
  CODE:TEXT    that status and TEXT as body (for 200 the data is kept)
"""
import http.server
import os
import re
import ssl
import sys
import threading


def parse_fields(body, boundary):
    fields = []
    for chunk in body.split(b"--" + boundary)[1:]:
        if chunk.startswith(b"--"):
            break
        head, _, value = chunk[2:].partition(b"\r\n\r\n")
        if value.endswith(b"\r\n"):
            value = value[:-2]
        name = re.search(rb'name="([^"]*)"', head)
        fields.append((name.group(1).decode("latin-1") if name else "", value))
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    timeout = 10

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer(404, b"")

    def do_POST(self):
        server = self.server
        with server.lock:
            server.count += 1
            number = server.count
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        base = os.path.join(server.folder, "request-%03d" % number)
        with open(base + ".head", "wb") as f:
            lines = [self.requestline] + ["%s: %s" % item for item in self.headers.items()]
            f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))
        with open(base + ".body", "wb") as f:
            f.write(body)
        spec = server.answers.get(number)
        if spec == "empty":
            self.close_connection = True
            return
        if spec is not None:
            code, _, text = spec.partition(":")
            code = int(code)
            if code == 200:
                self.keep_data(body)
            self.answer(code, text.encode("latin-1"))
            return
        self.answer(200, self.keep_data(body))

    def keep_data(self, body):
        match = re.search(r"boundary=(\S+)", self.headers.get("Content-Type", ""))
        if not match:
            return b""
        fields = dict(parse_fields(body, match.group(1).encode("latin-1")))
        random_id = fields.get("randomID", b"").decode("latin-1")
        if "fileSize" in fields or "filename" not in fields:
            return b""
        with open(os.path.join(self.server.folder, "upload-%s.b64" % random_id), "ab") as f:
            f.write(fields["filename"])
        if fields.get("partID") == b"LAST":
            return ("/lms/view/%s/" % random_id).encode("latin-1")
        return b""

    def answer(self, code, body):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(http.server.HTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that refuses the certificate, or goes away


def main(argv):
    folder = argv[1]
    answers = {}
    tls = None
    lifetime = 120.0
    i = 2
    while i < len(argv):
        if argv[i] == "--tls":
            tls = (argv[i + 1], argv[i + 2])
            i += 3
        elif argv[i] == "--answer":
            number, _, spec = argv[i + 1].partition("=")
            answers[int(number)] = spec
            i += 2
        elif argv[i] == "--lifetime":
            lifetime = float(argv[i + 1])
            i += 2
        else:
            sys.exit("unknown argument " + argv[i])
    server = Server(("127.0.0.1", 0), Handler)
    server.folder, server.answers = folder, answers
    server.count, server.lock = 0, threading.Lock()
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    timer = threading.Timer(lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    print(server.server_address[1], flush=True)
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    main(sys.argv)
