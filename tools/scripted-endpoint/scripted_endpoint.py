#!/usr/bin/env python3
"""A scripted chat-completions endpoint on 127.0.0.1 for trying the assistant by hand.

    tools/scripted-endpoint/scripted_endpoint.py SCRIPT.json [PORT]

SCRIPT.json is a list of replies, served in order to the POSTs (one per model round):
    {"text": "Markdown reply"}                       a final reply
    {"tool": "read_file", "arguments": {"path": "x"}}  one tool call
After the list is used up every POST gets {"text": "(script finished)"}. GET .../models
lists one model, "scripted". Each request body is appended to SCRIPT.json.log, one line each,
so the tool results the model received can be read back.

Then start the IDE with
    ASSISTANT_API_ENDPOINT=http://127.0.0.1:PORT/v1/chat/completions
    ASSISTANT_API_KEY=anything ASSISTANT_API_MODEL=scripted
"""
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

script_path = sys.argv[1]
port = int(sys.argv[2]) if len(sys.argv) > 2 else 8765
with open(script_path, encoding="utf-8") as f:
    replies = json.load(f)
lock = threading.Lock()


def message_of(reply):
    if "tool" in reply:
        call = {"id": "call-%d" % id(reply), "type": "function",
                "function": {"name": reply["tool"], "arguments": json.dumps(reply.get("arguments", {}))}}
        return {"role": "assistant", "content": None, "tool_calls": [call]}
    return {"role": "assistant", "content": reply["text"]}


class Handler(BaseHTTPRequestHandler):
    def send_json(self, value):
        body = json.dumps(value).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.send_json({"data": [{"id": "scripted"}]})

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with lock:
            with open(script_path + ".log", "ab") as log:
                log.write(body + b"\n")
            reply = replies.pop(0) if replies else {"text": "(script finished)"}
        self.send_json({"choices": [{"message": message_of(reply)}]})

    def log_message(self, *args):
        pass


ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
