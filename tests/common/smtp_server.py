#!/usr/bin/python3
"""Loopback SMTP servers for the alerts and program tests and the SMTP benchmark.

Usage: smtp_server.py --log FILE [--cert PEM --key PEM] MODE:PORT ...

Modes:
  plain     no TLS; AUTH LOGIN and PLAIN offered
  plainonly no TLS; AUTH PLAIN only
  cram      no TLS; AUTH CRAM-MD5 only
  digest    no TLS; AUTH DIGEST-MD5 only, with a realm
  digestnr  no TLS; AUTH DIGEST-MD5 only, without a realm
  noauth    no TLS; no AUTH offered
  starttls  STARTTLS offered; AUTH LOGIN/PLAIN only after STARTTLS
  tls       TLS from the first byte; AUTH LOGIN/PLAIN
  scripted  hand-written replies: split greeting, continued EHLO reply,
            bare "250" and "251" replies
  reject530 answers EHLO with 530 and records whether QUIT follows
  dropatrcpt refuses RCPT with 550 and hangs up at once
  strict    no TLS; AUTH LOGIN/PLAIN; refuses a message with a line over
            998 octets ("500 Line too long") as strict relays do
  trickle   sends its greeting one byte every 0.2 s
  silentdot takes the message but never answers the final dot, nor QUIT
  slow      answers every command correctly, each after 0.7 s

Every accepted message (with what Python's e-mail parser reads from it) and
every authentication attempt is appended to the log file as one JSON object
per line. "READY" is printed once all servers
listen.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import hashlib
import hmac
import json
import os
import re
import secrets
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING, auth_mechanism

USERS = {"alice@example.com": "s3cret", "bob@example.com": "pa55word"}
LOCK = threading.Lock()


def parsed(data):
    """The message as Python's e-mail parser reads it."""
    msg = email.message_from_bytes(data, policy=email.policy.default)
    frm = msg["From"]
    return {
        "from": [{"name": a.display_name, "addr": a.addr_spec} for a in frm.addresses] if frm else [],
        "subject": str(msg["Subject"]),
        "message_id": msg["Message-ID"],
        "body": msg.get_content(),
        "defects": [type(d).__name__ for d in msg.defects]
                   + [type(d).__name__ for h in ("From", "Subject", "Message-ID") if msg[h] is not None
                      for d in msg[h].defects],
    }


def record(log, entry):
    with LOCK:
        with open(log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


class Handler:
    def __init__(self, log, port, realm="kestrum.test"):
        self.log = log
        self.port = port
        self.realm = realm

    async def handle_DATA(self, server, session, envelope):
        record(self.log, {
            "port": self.port,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": (session.auth_data.login.decode()
                      if isinstance(session.auth_data, LoginPassword) else None),
            "tls": (session.ssl is not None
                    or server.transport.get_extra_info("ssl_object") is not None),
            "data": base64.b64encode(envelope.original_content).decode(),
            "parsed": parsed(envelope.original_content),
        })
        return "250 OK"

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode()
        ok = USERS.get(login) == auth_data.password.decode()
        record(self.log, {"port": self.port, "auth": mechanism, "login": login, "ok": ok})
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    @auth_mechanism("CRAM-MD5")
    async def auth_CRAM__MD5(self, server, args):
        challenge = "<%s.%d@kestrum.test>" % (secrets.token_hex(6), os.getpid())
        answer = await server.challenge_auth(challenge)
        if answer is MISSING:
            return AuthResult(success=False, handled=False)
        login, _, digest = answer.decode().rpartition(" ")
        password = USERS.get(login, "")
        expected = hmac.new(password.encode(), challenge.encode(), hashlib.md5).hexdigest()
        ok = login in USERS and hmac.compare_digest(expected, digest)
        record(self.log, {"port": self.port, "auth": "CRAM-MD5", "login": login, "ok": ok})
        return AuthResult(success=ok, handled=False, auth_data=LoginPassword(login.encode(), b""))

    @auth_mechanism("DIGEST-MD5")
    async def auth_DIGEST__MD5(self, server, args):
        nonce = secrets.token_hex(8)
        challenge = ('realm="%s",' % self.realm if self.realm else "")
        challenge += 'nonce="%s",qop="auth",charset=utf-8,algorithm=md5-sess' % nonce
        answer = await server.challenge_auth(challenge)
        if answer is MISSING:
            return AuthResult(success=False, handled=False)
        fields = {m.group(1): (m.group(3) if m.group(3) is not None else m.group(4))
                  for m in re.finditer(r'([\w-]+)=("([^"]*)"|([^,]*))', answer.decode())}
        login = fields.get("username", "")
        password = USERS.get(login, "")
        realm = fields.get("realm", "")

        def h(b):
            return hashlib.md5(b).hexdigest()
        a1 = hashlib.md5(("%s:%s:%s" % (login, realm, password)).encode()).digest()
        ha1 = h(a1 + (":%s:%s" % (fields.get("nonce"), fields.get("cnonce"))).encode())
        ha2 = h(("AUTHENTICATE:" + fields.get("digest-uri", "")).encode())
        expected = h(("%s:%s:%s:%s:%s:%s" % (ha1, nonce, fields.get("nc"), fields.get("cnonce"),
                                             fields.get("qop"), ha2)).encode())
        ok = (login in USERS and fields.get("nonce") == nonce
              and hmac.compare_digest(expected, fields.get("response", "")))
        record(self.log, {"port": self.port, "auth": "DIGEST-MD5", "login": login, "ok": ok,
                          "fields": fields})
        if not ok:
            return AuthResult(success=False, handled=False)
        ha2r = h((":" + fields.get("digest-uri", "")).encode())
        rspauth = h(("%s:%s:%s:%s:%s:%s" % (ha1, nonce, fields.get("nc"), fields.get("cnonce"),
                                            fields.get("qop"), ha2r)).encode())
        if await server.challenge_auth("rspauth=" + rspauth) is MISSING:
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True, auth_data=LoginPassword(login.encode(), b""))


class StrictSMTP(SMTP):
    # 998 octets and CR LF (RFC 5321 4.5.3.1.6); aiosmtpd allows one more.
    line_length_limit = 1000


class StrictController(Controller):
    def factory(self):
        return StrictSMTP(self.handler, **self.SMTP_kwargs)


class Scripted:
    """A hand-written SMTP peer for the reply-reading cases."""

    def __init__(self, log, port, mode):
        self.log, self.port, self.mode = log, port, mode

    async def serve(self, reader, writer):
        async def say(*pieces):
            for i, p in enumerate(pieces):
                if i:
                    await asyncio.sleep(0.05)
                writer.write(p.encode())
                await writer.drain()
        seen = []
        delay = 0.7 if self.mode == "slow" else 0
        try:
            if self.mode == "trickle":
                for c in "220 " + "trickling greeting " * 20 + "\r\n":
                    await say(c)
                    await asyncio.sleep(0.2)
            else:
                await asyncio.sleep(delay)
                await say("22", "0 scripted ready\r\n")
            while True:
                line = await reader.readline()
                if not line:
                    break
                cmd = line.decode(errors="replace").strip()
                seen.append(cmd.split(" ")[0].upper())
                verb = seen[-1]
                await asyncio.sleep(delay)
                if self.mode == "silentdot" and "DATA" in seen[:-1]:
                    continue
                if self.mode == "reject530" and verb == "EHLO":
                    await say("530 5.7.0 Must issue a STARTTLS command first\r\n")
                elif verb == "EHLO":
                    await say("250-scripted\r\n250-SIZE 1000", "0\r\n", "250 8BITMIME\r\n")
                elif verb == "MAIL":
                    await say("250\r\n")
                elif verb == "RCPT" and self.mode == "dropatrcpt":
                    await say("550 5.1.1 No such user\r\n")
                    break
                elif verb == "RCPT":
                    await say("251 User not local; will forward\r\n")
                elif verb == "DATA":
                    await say("354 go ahead\r\n")
                    data = b""
                    while not data.endswith(b"\r\n.\r\n"):
                        chunk = await reader.readline()
                        if not chunk:
                            break
                        data += chunk
                    record(self.log, {"port": self.port, "data": base64.b64encode(data).decode()})
                    if self.mode != "silentdot":
                        await say("250-queued\r\n", "250 as 1\r\n")
                elif verb == "QUIT":
                    await say("221 bye\r\n")
                    break
                else:
                    await say("502 not here\r\n")
        except (ConnectionError, OSError):
            pass
        finally:
            record(self.log, {"port": self.port, "commands": seen})
            writer.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("servers", nargs="+")
    a = ap.parse_args()

    tls = None
    if a.cert:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(a.cert, a.key)

    controllers = []
    scripted = []
    for spec in a.servers:
        mode, port = spec.split(":")
        port = int(port)
        if mode in ("scripted", "reject530", "dropatrcpt", "trickle", "silentdot", "slow"):
            scripted.append(Scripted(a.log, port, mode))
            continue
        handler = Handler(a.log, port, realm="" if mode == "digestnr" else "kestrum.test")
        kw = dict(authenticator=handler.authenticate, auth_require_tls=False)
        if mode == "plainonly":
            kw["auth_exclude_mechanism"] = ["LOGIN", "CRAM-MD5", "DIGEST-MD5"]
        elif mode == "cram":
            kw["auth_exclude_mechanism"] = ["LOGIN", "PLAIN", "DIGEST-MD5"]
        elif mode in ("digest", "digestnr"):
            kw["auth_exclude_mechanism"] = ["LOGIN", "PLAIN", "CRAM-MD5"]
        else:
            kw["auth_exclude_mechanism"] = ["CRAM-MD5", "DIGEST-MD5"]
        if mode == "noauth":
            kw["auth_require_tls"] = True
        ctl_kw = {}
        if mode == "starttls":
            kw.update(tls_context=tls, require_starttls=True, auth_require_tls=True)
        elif mode == "tls":
            ctl_kw["ssl_context"] = tls
        c = (StrictController if mode == "strict" else Controller)(handler, hostname="127.0.0.1", port=port, server_hostname="kestrum.test",
                       ready_timeout=10, **ctl_kw, **kw)
        try:
            c.start()
        except Exception as e:
            # A port taken since it was chosen: end at once, so that the
            # caller tries again with other ports rather than wait.
            for started in controllers:
                started.stop()
            print("cannot serve %s on port %d: %s" % (mode, port, e), file=sys.stderr, flush=True)
            os._exit(1)
        controllers.append(c)

    loop = asyncio.new_event_loop()

    async def start_scripted():
        for s in scripted:
            await asyncio.start_server(s.serve, "127.0.0.1", s.port)
    try:
        loop.run_until_complete(start_scripted())
    except OSError as e:
        for started in controllers:
            started.stop()
        print("cannot serve: %s" % e, file=sys.stderr, flush=True)
        os._exit(1)
    print("READY", flush=True)
    try:
        loop.run_forever()
    finally:
        for c in controllers:
            c.stop()


if __name__ == "__main__":
    main()
