#!/usr/bin/env python3
"""Floods the browser-source server as a hostile or broken local client would, reconnecting
whenever it is cut off, until SECONDS have passed.

    webflood.py MODE PORT SECONDS
    MODE: ping       a live channel sent 125-byte pings as fast as possible, never read
          fragments  one text message as endless empty continuation frames
          refused    handshakes without a key, as fast as possible
          idle       connections that send nothing
          wrongtoken control calls with a wrong token, each on a new connection, as fast as
                     possible; prints how many were answered
          pipeline   data requests pipelined on one connection that never reads an answer
"""
import os
import socket
import sys
import time

HANDSHAKE = (b"GET /socket/ticker HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
             b"Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
             b"Sec-WebSocket-Version: 13\r\n\r\n")
NO_KEY = (b"GET /socket/tower HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
          b"Connection: Upgrade\r\n\r\n")


def frame(first, payload):
    mask = os.urandom(4)
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([first, 0x80 | len(payload)]) + mask + masked


def channel(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.sendall(HANDSHAKE)
    return sock


def flood_frames(port, deadline, first, burst):
    while time.monotonic() < deadline:
        try:
            sock = channel(port)
            if first:
                sock.sendall(first)
            while time.monotonic() < deadline:
                sock.sendall(burst)
        except OSError:
            time.sleep(0.01)


def refused(port, deadline):
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
                sock.sendall(NO_KEY)
                sock.recv(64)
        except OSError:
            time.sleep(0.01)


def idle(port, deadline):
    held = []
    while time.monotonic() < deadline:
        try:
            held.append(socket.create_connection(("127.0.0.1", port), timeout=5))
        except OSError:
            time.sleep(0.01)
        if len(held) > 200:
            held.pop(0).close()


WRONG_TOKEN = (b"POST /api/strip/stop HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               b"Authorization: Bearer 0000000000000000wrong\r\nContent-Length: 0\r\n\r\n")
PIPELINED = b"GET /data/standings.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" * 256


def wrong_token(port, deadline):
    answered = 0
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
                sock.sendall(WRONG_TOKEN)
                if sock.recv(64):
                    answered += 1
        except OSError:
            time.sleep(0.001)
    print(answered)


def pipeline(port, deadline):
    while time.monotonic() < deadline:
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=1)
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            while time.monotonic() < deadline:
                sock.sendall(PIPELINED)
        except OSError:
            time.sleep(0.01)


def main():
    mode, port, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + seconds
    if mode == "ping":
        flood_frames(port, deadline, None, frame(0x89, b"p" * 125) * 64)
    elif mode == "fragments":
        flood_frames(port, deadline, frame(0x01, b""), frame(0x00, b"") * 1024)
    elif mode == "refused":
        refused(port, deadline)
    elif mode == "idle":
        idle(port, deadline)
    elif mode == "wrongtoken":
        wrong_token(port, deadline)
    elif mode == "pipeline":
        pipeline(port, deadline)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
