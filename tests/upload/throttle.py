#!/usr/bin/env python3
"""A TCP relay to 127.0.0.1:UPSTREAM_PORT that passes what clients send at no more than
BYTES_PER_SECOND, and what the server sends at full speed. TLS passes through untouched.

    throttle.py UPSTREAM_PORT BYTES_PER_SECOND PORT_FILE

Listens on a free port of 127.0.0.1 and writes its number into PORT_FILE once it
accepts connections; runs until killed. When the server drops a connection, the relay
drops the client's. An upload through it takes seconds rather than milliseconds, so a
test can stop the server while the upload is surely half done.
"""

import os
import socket
import sys
import threading
import time


def relay(source, target, rate):
    try:
        while True:
            data = source.recv(1024 if rate else 65536)
            if not data:
                break
            target.sendall(data)
            if rate:
                time.sleep(len(data) / rate)
    except OSError:
        pass
    finally:
        # Either side gone: both go, so the other relay thread ends too.
        for end in (source, target):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(client, upstream_port, rate):
    try:
        server = socket.create_connection(("127.0.0.1", upstream_port))
    except OSError:
        client.close()
        return
    threading.Thread(target=relay, args=(client, server, rate), daemon=True).start()
    threading.Thread(target=relay, args=(server, client, 0), daemon=True).start()


def main():
    upstream_port, rate, port_file = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(port_file + ".new", "w") as file:
        file.write(f"{listener.getsockname()[1]}\n")
    os.replace(port_file + ".new", port_file)
    while True:
        client, _ = listener.accept()
        serve(client, upstream_port, rate)


if __name__ == "__main__":
    main()
