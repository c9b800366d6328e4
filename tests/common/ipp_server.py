#!/usr/bin/python3
"""A loopback print server for the printing tests: one printer, "Bench", as
the print system's client library (libcups) sees it over IPP.

Usage: ipp_server.py --port PORT --log FILE [--refuse]

It answers the printer lists and attributes, takes jobs (Create-Job with
Send-Document, or Print-Job) and appends one JSON object per received
document to the log: {"job": id, "size": bytes, "head": first bytes}.
With --refuse, every new job is refused with "server-error-not-accepting-jobs"
as a stopped printer does. "READY" is printed once it listens.
"""
import argparse
import http.server
import json
import socketserver
import struct
import sys
import threading

PRINTER = "Bench"

# IPP tags
OPERATION, JOB, END, PRINTER_GROUP = 0x01, 0x02, 0x03, 0x04
INTEGER, BOOLEAN, ENUM = 0x21, 0x22, 0x23
TEXT, NAME, KEYWORD, URI, CHARSET, LANGUAGE, MIME = 0x41, 0x42, 0x44, 0x45, 0x47, 0x48, 0x49

# operations
PRINT_JOB, CREATE_JOB, SEND_DOCUMENT = 0x0002, 0x0005, 0x0006
GET_PRINTER_ATTRIBUTES, CUPS_GET_DEFAULT, CUPS_GET_PRINTERS = 0x000B, 0x4001, 0x4002


def attribute(tag, name, *values):
    out = b""
    for i, v in enumerate(values):
        if tag in (INTEGER, ENUM):
            data = struct.pack(">i", v)
        elif tag == BOOLEAN:
            data = bytes([1 if v else 0])
        else:
            data = v.encode()
        key = name.encode() if i == 0 else b""
        out += bytes([tag]) + struct.pack(">H", len(key)) + key + struct.pack(">H", len(data)) + data
    return out


def parse(body):
    """(operation, request id, {name: [raw values]}, document data)"""
    version, op, request_id = struct.unpack(">HHI", body[:8])
    attrs, at, name = {}, 8, None
    while at < len(body):
        tag = body[at]
        at += 1
        if tag == END:
            break
        if tag < 0x10:
            continue
        (n,) = struct.unpack(">H", body[at:at + 2])
        at += 2
        if n:
            name = body[at:at + n].decode(errors="replace")
        at += n
        (n,) = struct.unpack(">H", body[at:at + 2])
        at += 2
        attrs.setdefault(name, []).append(body[at:at + n])
        at += n
    return op, request_id, attrs, body[at:]


class State:
    lock = threading.Lock()
    next_job = 1
    refuse = False
    log = None
    port = 0


def printer_group():
    uri = "ipp://127.0.0.1:%d/printers/%s" % (State.port, PRINTER)
    return bytes([PRINTER_GROUP]) + b"".join([
        attribute(NAME, "printer-name", PRINTER),
        attribute(URI, "printer-uri-supported", uri),
        attribute(KEYWORD, "uri-security-supported", "none"),
        attribute(KEYWORD, "uri-authentication-supported", "none"),
        attribute(ENUM, "printer-type", 0x0004),  # a local black and white printer
        attribute(ENUM, "printer-state", 3),  # idle
        attribute(KEYWORD, "printer-state-reasons", "none"),
        attribute(BOOLEAN, "printer-is-accepting-jobs", True),
        attribute(BOOLEAN, "printer-is-shared", False),
        attribute(TEXT, "printer-info", PRINTER),
        attribute(TEXT, "printer-location", ""),
        attribute(TEXT, "printer-make-and-model", "Loopback"),
        attribute(MIME, "document-format-supported", "application/pdf", "application/octet-stream"),
        attribute(MIME, "document-format-default", "application/octet-stream"),
        attribute(KEYWORD, "media-supported", "iso_a4_210x297mm", "na_letter_8.5x11in"),
        attribute(KEYWORD, "media-default", "iso_a4_210x297mm"),
        attribute(ENUM, "operations-supported", PRINT_JOB, CREATE_JOB, SEND_DOCUMENT, 0x0008, 0x0009,
                  GET_PRINTER_ATTRIBUTES),
        attribute(INTEGER, "copies-supported", 1),
    ])


def job_group(job):
    uri = "ipp://127.0.0.1:%d/jobs/%d" % (State.port, job)
    return bytes([JOB]) + attribute(INTEGER, "job-id", job) + attribute(URI, "job-uri", uri) + \
        attribute(ENUM, "job-state", 3)


def answer(op, attrs, data):
    """(status, status message, groups)"""
    if op in (CUPS_GET_PRINTERS, CUPS_GET_DEFAULT, GET_PRINTER_ATTRIBUTES):
        return 0, "", printer_group()
    if op in (CREATE_JOB, PRINT_JOB):
        if State.refuse:
            return 0x0506, PRINTER + " is not accepting jobs.", b""
        with State.lock:
            job = State.next_job
            State.next_job += 1
        if op == PRINT_JOB:
            record(job, data)
        return 0, "", job_group(job)
    if op == SEND_DOCUMENT:
        raw = attrs.get("job-id", [struct.pack(">i", 0)])[0]
        job = struct.unpack(">i", raw)[0]
        record(job, data)
        return 0, "", job_group(job)
    return 0, "", b""  # cancel, validate and the like: done


def record(job, data):
    with State.lock:
        with open(State.log, "a") as f:
            f.write(json.dumps({"job": job, "size": len(data), "head": data[:8].decode("latin-1")}) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def do_POST(self):
        body = self.read_body()
        op, request_id, attrs, data = parse(body)
        status, message, groups = answer(op, attrs, data)
        out = struct.pack(">HHI", 0x0200, status, request_id) + bytes([OPERATION]) + \
            attribute(CHARSET, "attributes-charset", "utf-8") + \
            attribute(LANGUAGE, "attributes-natural-language", "en")
        if message:
            out += attribute(TEXT, "status-message", message)
        out += groups + bytes([END])
        self.send_response(200)
        self.send_header("Content-Type", "application/ipp")
        self.send_header("Content-Length", str(len(out)))
        self.end_headers()
        self.wfile.write(out)

    def do_GET(self):
        # No PPD files: the client takes the printer's defaults.
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--refuse", action="store_true")
    args = parser.parse_args()
    State.port, State.log, State.refuse = args.port, args.log, args.refuse
    server = Server(("127.0.0.1", args.port), Handler)
    print("READY", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
