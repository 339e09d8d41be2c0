"""A small websocket client (RFC 6455), enough to talk to a browser on this machine.

    ws = WebSocket("ws://127.0.0.1:9222/session")
    ws.send_text(json.dumps(message))
    text = ws.receive_text()      # None once the browser has closed the connection
    ws.close()

Text messages only (what DevTools and WebDriver BiDi speak), any size, fragmented or not;
pings are answered. No TLS and no extensions: the browser listens on 127.0.0.1. One thread may
receive while another sends; sending takes a lock.
"""

import base64
import os
import socket
import struct
import threading
import urllib.parse

TEXT, BINARY, CLOSE, PING, PONG, CONTINUATION = 0x1, 0x2, 0x8, 0x9, 0xA, 0x0


class WebSocketError(Exception):
    pass


class WebSocket:
    def __init__(self, url, timeout=30):
        parts = urllib.parse.urlsplit(url)
        if parts.scheme != "ws":
            raise WebSocketError(f"only ws:// addresses are supported: {url}")
        self.sock = socket.create_connection((parts.hostname, parts.port or 80), timeout=timeout)
        self.sock.settimeout(None)
        self.lock = threading.Lock()
        self.closed = False
        self.buffer = b""
        key = base64.b64encode(os.urandom(16)).decode()
        path = parts.path or "/"
        if parts.query:
            path += "?" + parts.query
        request = (f"GET {path} HTTP/1.1\r\nHost: {parts.netloc}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        head = self._read_until(b"\r\n\r\n")
        status = head.split(b"\r\n", 1)[0]
        if b" 101 " not in status + b" ":
            raise WebSocketError(f"{url} refused the websocket: {status.decode(errors='replace')}")

    def _read_until(self, marker):
        while marker not in self.buffer:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise WebSocketError("the connection closed during the handshake")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(marker, 1)
        return head

    def _read_exactly(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(max(1 << 16, count - len(self.buffer)))
            if not chunk:
                raise EOFError
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        size = len(payload)
        if size < 126:
            header += bytes([0x80 | size])
        elif size < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack("!H", size)
        else:
            header += bytes([0x80 | 127]) + struct.pack("!Q", size)
        mask = os.urandom(4)
        masked = _mask(payload, mask)
        with self.lock:
            self.sock.sendall(header + mask + masked)

    def send_text(self, text):
        if self.closed:
            raise WebSocketError("the websocket is closed")
        self._send_frame(TEXT, text.encode())

    def receive_text(self):
        """The next text message, or None once the other side has closed."""
        parts = []
        try:
            while True:
                first, second = self._read_exactly(2)
                fin, opcode = first & 0x80, first & 0x0F
                size = second & 0x7F
                if size == 126:
                    size = struct.unpack("!H", self._read_exactly(2))[0]
                elif size == 127:
                    size = struct.unpack("!Q", self._read_exactly(8))[0]
                mask = self._read_exactly(4) if second & 0x80 else None
                payload = self._read_exactly(size)
                if mask:
                    payload = _mask(payload, mask)
                if opcode == PING:
                    self._send_frame(PONG, payload)
                    continue
                if opcode == PONG:
                    continue
                if opcode == CLOSE:
                    self.closed = True
                    return None
                parts.append(payload)
                if fin:
                    return b"".join(parts).decode()
        except (EOFError, OSError):
            self.closed = True
            return None

    def close(self):
        if not self.closed:
            try:
                self._send_frame(CLOSE, struct.pack("!H", 1000))
            except OSError:
                pass
        self.closed = True
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


def _mask(payload, mask):
    """XORs a payload with its four-byte mask, a whole word at a time."""
    size = len(payload)
    repeated = (mask * (size // 4 + 1))[:size]
    return (int.from_bytes(payload, "little") ^ int.from_bytes(repeated, "little")).to_bytes(
        size, "little")
