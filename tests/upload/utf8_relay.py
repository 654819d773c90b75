#!/usr/bin/env python3
"""A server that offers UTF8=ACCEPT (RFC 6855), made of a Dovecot that does not.

A relay on 127.0.0.1 passes each IMAP session through to Dovecot's plain port. It
announces UTF8=ACCEPT (and no STARTTLS, so that the session stays readable to it) and
answers ENABLE UTF8=ACCEPT itself. Once a session has enabled it, mailbox names are UTF-8
as RFC 6855 has them: the client's become modified UTF-7 for Dovecot ("&" too, so that a
client still sending modified UTF-7 gets mailboxes named with its "&" sequences), and
LIST and LSUB answers go back in UTF-8. So what a client sends lands in a real server,
under the name it means.

    utf8_relay.py DOVECOT_PORT PORT_FILE

Listens on a free port, which it writes to PORT_FILE once it listens; serves until killed.
"""
import os
import re
import socket
import sys
import threading

# A module of the tests: no compiled copy of it is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from imap_names import mutf7_decode, mutf7_encode, quoted, unquoted  # noqa: E402

LITERAL = re.compile(rb"\{(\d+)(\+?)\}\r\n$")
QUOTED = re.compile(rb'"((?:[^"\\]|\\.)*)"')
# Commands whose arguments name mailboxes (APPEND: only its first).
MAILBOX_COMMANDS = {b"CREATE", b"DELETE", b"RENAME", b"SUBSCRIBE", b"UNSUBSCRIBE",
                    b"SELECT", b"EXAMINE", b"STATUS", b"LIST", b"LSUB", b"APPEND"}


def dovecot_name(name):
    """A mailbox name as the client sent it, UTF-8, in modified UTF-7 for Dovecot."""
    return mutf7_encode(name.decode("utf-8")).encode("ascii")


def quoted_bytes(text):
    return quoted(text.decode("utf-8")).encode("utf-8")


def unquoted_bytes(body):
    return unquoted('"' + body.decode("utf-8") + '"').encode("utf-8")


class Session:
    def __init__(self, client, dovecot_port):
        self.client = client
        self.server = socket.create_connection(("127.0.0.1", dovecot_port))
        self.lock = threading.Lock()
        self.utf8 = False  # enabled: names are UTF-8

    def to_client(self, data):
        with self.lock:
            self.client.sendall(data)

    def run(self):
        threading.Thread(target=self.answers, daemon=True).start()
        try:
            self.commands()
        finally:
            for s in (self.client, self.server):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    # Client to Dovecot: a whole command, literals and all, then sent on translated.
    def commands(self):
        stream = self.client.makefile("rb")
        while True:
            parts = []  # (text, literal or None)
            while True:
                line = stream.readline()
                if not line:
                    return
                match = LITERAL.search(line)
                if not match:
                    parts.append((line, None))
                    break
                if not match.group(2):
                    # Dovecot gets it as LITERAL+ below: the go-ahead is ours to give.
                    self.to_client(b"+ go ahead\r\n")
                parts.append((line[:match.start()], stream.read(int(match.group(1)))))
            words = parts[0][0].split(b" ", 2)
            tag, verb = words[0], words[1].strip().upper() if len(words) > 1 else b""
            if verb == b"ENABLE" and b"UTF8=ACCEPT" in parts[0][0].upper():
                self.utf8 = True
                self.to_client(b"* ENABLED UTF8=ACCEPT\r\n" + tag + b" OK Enabled\r\n")
                continue
            self.server.sendall(self.translated(verb, parts))

    def translated(self, verb, parts):
        names = self.utf8 and verb in MAILBOX_COMMANDS
        out = b""
        for index, (text, literal) in enumerate(parts):
            if names:
                text = QUOTED.sub(
                    lambda m: quoted_bytes(dovecot_name(unquoted_bytes(m.group(1)))), text)
            if literal is None:
                out += text
            elif names and (verb != b"APPEND" or
                            index == 0 and text.rstrip().upper().endswith(b"APPEND")):
                out += text + quoted_bytes(dovecot_name(literal))
            else:
                out += text + b"{%d+}\r\n" % len(literal) + literal
        return out

    # Dovecot to client: capabilities changed, mailbox names of LIST and LSUB in UTF-8.
    def answers(self):
        stream = self.server.makefile("rb")
        while True:
            line = stream.readline()
            if not line:
                self.client.close()
                return
            if b"CAPABILITY" in line:
                line = line.replace(b" STARTTLS", b"").replace(b" LOGINDISABLED", b"")
                line = line.replace(b"IMAP4rev1", b"IMAP4rev1 UTF8=ACCEPT", 1)
            if self.utf8 and re.match(rb"\* (LIST|LSUB) ", line):
                line = self.listed(line, stream)
            else:
                match = LITERAL.search(line)
                if match:
                    line += stream.read(int(match.group(1)))
            self.to_client(line)

    @staticmethod
    def listed(line, stream):
        """A LIST or LSUB answer with the mailbox's name in UTF-8."""
        match = LITERAL.search(line)
        if match:
            name = stream.read(int(match.group(1)))
            head = line[:match.start()]
            line = head + quoted_bytes(name) + stream.readline()
        head, name = re.match(rb'(\* \w+ \([^)]*\) (?:"(?:[^"\\]|\\.)*"|NIL) )(.*)\r\n$',
                              line).groups()
        if name.startswith(b'"'):
            name = unquoted_bytes(name[1:-1])
        return head + quoted_bytes(mutf7_decode(name.decode("ascii")).encode("utf-8")) + b"\r\n"


def main():
    dovecot_port, port_file = int(sys.argv[1]), sys.argv[2]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(port_file, "w") as out:
        out.write(str(listener.getsockname()[1]))
    while True:
        client, _ = listener.accept()
        threading.Thread(target=Session(client, dovecot_port).run, daemon=True).start()


if __name__ == "__main__":
    main()
