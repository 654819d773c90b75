#!/usr/bin/env python3
"""Runs a script inside a running Thunderbird and prints what it returns.

    marionette_client.py PORT_FILE SECONDS [--quit] < SCRIPT.js > RESULT.json

Thunderbird started with --marionette and the pref marionette.port at 0 listens on a
free port and writes its number into MarionetteActivePort in its profile: PORT_FILE.
SCRIPT runs in chrome context (Thunderbird's own privileged JavaScript, where
MailServices and the folders are) as an asynchronous script: it ends by calling its
last argument with a value that JSON can hold. With --quit Thunderbird is then asked to
quit. Whatever goes wrong, and anything that does not end within SECONDS, exits 1 with
the reason on standard error.

The Marionette remote protocol: TCP; every message is the byte length of its JSON
text, a colon, then the text. The server speaks first (a greeting); a command is
[0, ID, NAME, PARAMETERS], its answer [1, ID, ERROR, RESULT], ERROR null on success.
"""
import json
import socket
import sys
import time


class MarionetteError(Exception):
    pass


class Marionette:
    def __init__(self, port, deadline):
        self.deadline = deadline
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=self.time_left())
        self.buffer = b""
        self.last_id = 0
        greeting = self.receive()
        if greeting.get("marionetteProtocol") != 3:
            raise MarionetteError(f"unexpected greeting {greeting}")

    def time_left(self):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise MarionetteError("no answer in time")
        return left

    def read_more(self):
        self.sock.settimeout(self.time_left())
        chunk = self.sock.recv(65536)
        if not chunk:
            raise MarionetteError("Thunderbird closed the connection")
        self.buffer += chunk

    def receive(self):
        while b":" not in self.buffer:
            self.read_more()
        length, _, rest = self.buffer.partition(b":")
        self.buffer = rest
        while len(self.buffer) < int(length):
            self.read_more()
        text, self.buffer = self.buffer[: int(length)], self.buffer[int(length):]
        return json.loads(text)

    def command(self, name, parameters=None):
        self.last_id += 1
        text = json.dumps([0, self.last_id, name, parameters or {}]).encode()
        self.sock.sendall(str(len(text)).encode() + b":" + text)
        kind, answer_id, error, result = self.receive()
        if kind != 1 or answer_id != self.last_id:
            raise MarionetteError(f"{name}: answer out of order")
        if error:
            raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
        return result


def wait_for_port(port_file, deadline):
    # The file appears once the server listens; it may be seen empty for a moment.
    while time.monotonic() < deadline:
        try:
            with open(port_file) as f:
                text = f.read().strip()
            if text:
                return int(text)
        except FileNotFoundError:
            pass
        time.sleep(0.1)
    raise MarionetteError(f"Thunderbird wrote no port into {port_file}")


def main():
    port_file, seconds = sys.argv[1], float(sys.argv[2])
    quit_after = "--quit" in sys.argv[3:]
    deadline = time.monotonic() + seconds
    script = sys.stdin.read()
    try:
        client = Marionette(wait_for_port(port_file, deadline), deadline)
        client.command("WebDriver:NewSession", {"capabilities": {}})
        client.command("Marionette:SetContext", {"value": "chrome"})
        client.command("WebDriver:SetTimeouts",
                       {"script": int(client.time_left() * 1000)})
        result = client.command("WebDriver:ExecuteAsyncScript",
                                {"script": script, "args": []})
        json.dump(result["value"], sys.stdout, ensure_ascii=False)
        sys.stdout.write("\n")
        if quit_after:
            client.command("Marionette:Quit")
    except (MarionetteError, OSError) as error:
        print(f"marionette_client: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
