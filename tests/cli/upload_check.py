#!/usr/bin/env python3
"""Checks what an upload left in an IMAP account against an eml export of the same store.

    upload_check.py --port IMAPS_PORT --ca-file CERT --prefix PREFIX \
        [--user test] [--password secret] CLI STORE_DIR MANIFEST

MANIFEST is that of `CLI export-store STORE_DIR/folders.dbx DIR --include-deleted
--manifest MANIFEST`. Read with Python's own imaplib over TLS to 127.0.0.1, the account
must hold under PREFIX exactly the store's folder tree (every folder of `CLI tree`, nested
with the server's delimiter, plus a "NAME (deleted)" sibling for each folder whose deleted
messages were exported), each mailbox subscribed, and in each mailbox exactly the
messages of that folder: the bytes of their .eml files, as a multiset (a duplicate or a
missing copy shows), each with its received time as INTERNALDATE and its state as flags.
Prints one line per difference and exits 1 when there is any.
"""

import argparse
import base64
import collections
import datetime
import email.parser
import email.utils
import imaplib
import json
import os
import re
import ssl
import subprocess
import sys

# A module of the tests: no compiled copy of it is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "upload"))
from imap_names import mutf7_decode, mutf7_encode, quoted, unquoted  # noqa: E402

STATE_FLAGS = {"read": "\\Seen", "answered": "\\Answered", "marked": "\\Flagged",
               "draft": "\\Draft", "forwarded": "$Forwarded"}
# The flags an upload sets, and \Deleted, which it must never set. Others (\Recent, the
# server's own keywords) are no concern of the upload.
CHECKED_FLAGS = {flag.lower(): flag for flag in list(STATE_FLAGS.values()) + ["\\Deleted"]}


def folder_tree(cli, store):
    """Every folder of the store as the list of names from the root down, root included."""
    lines = subprocess.run([cli, "tree", os.path.join(store, "folders.dbx")], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    paths, stack = [], []
    for line in lines:
        depth = (len(line) - len(line.lstrip(" "))) // 2
        name = re.sub(r" \[[^\]]*\]$", "", line.strip(" "))
        stack[depth:] = [name]
        paths.append(list(stack))
    return paths


class Account:
    def __init__(self, args):
        context = ssl.create_default_context(cafile=args.ca_file)
        self.imap = imaplib.IMAP4_SSL("127.0.0.1", args.port, ssl_context=context)
        self.imap.login(args.user, args.password)

    def command(self, name, *words):
        status, data = self.imap._simple_command(name, *words)
        if status != "OK":
            raise RuntimeError(f"{name} {' '.join(words)}: {status} {data}")
        return self.imap._untagged_response(status, data, name)[1]

    def mailboxes(self, command, pattern):
        """{raw name: delimiter} of LIST or LSUB "" PATTERN."""
        found = {}
        for item in self.command(command, '""', quoted(pattern)):
            if item is None:
                continue
            if isinstance(item, tuple):  # the name sent as a literal
                head, name = item[0].decode(), item[1].decode()
            else:
                head, name = item.decode(), None
            match = re.match(r'\((.*?)\) (NIL|"(?:[^"\\]|\\.)*") ?(.*)$', head)
            delimiter = None if match.group(2) == "NIL" else unquoted(match.group(2))
            found[name if name is not None else unquoted(match.group(3))] = delimiter
        return found

    def messages(self, mailbox):
        """(permanent flags, [(bytes, {checked flags}, INTERNALDATE as a datetime)])."""
        self.imap.select(quoted(mailbox))  # not EXAMINE: it shows no PERMANENTFLAGS
        permanent = self.imap.untagged_responses.get("PERMANENTFLAGS", [b"()"])[-1].decode()
        found = {}
        status, data = self.imap.uid("FETCH", "1:*", "(FLAGS INTERNALDATE)")
        for item in data:
            if not item:
                continue
            text = item.decode() if isinstance(item, bytes) else item[0].decode()
            uid = re.search(r"UID (\d+)", text).group(1)
            flags = {CHECKED_FLAGS[flag.lower()]
                     for flag in re.search(r"FLAGS \(([^)]*)\)", text).group(1).split()
                     if flag.lower() in CHECKED_FLAGS}
            date = re.search(r'INTERNALDATE "([^"]*)"', text).group(1).strip()
            found[uid] = [None, flags,
                          datetime.datetime.strptime(date, "%d-%b-%Y %H:%M:%S %z")]
        status, data = self.imap.uid("FETCH", "1:*", "(BODY.PEEK[])")
        for item in data:
            if isinstance(item, tuple):
                uid = re.search(rb"UID (\d+)", item[0]).group(1).decode()
                found[uid][0] = item[1]
        self.imap.close()
        return "\\*" in permanent.strip("()").split(), [tuple(message) for message in found.values()]


def expected_date(entry, body):
    """The instant INTERNALDATE must show, or None when any will do."""
    if entry["Received"]:
        return datetime.datetime.fromisoformat(entry["Received"].replace("Z", "+00:00"))
    header = email.parser.BytesHeaderParser().parsebytes(body).get("Date")
    try:
        date = email.utils.parsedate_to_datetime(header) if header else None
    except (TypeError, ValueError):
        return None
    if date is not None and date.tzinfo is None:  # "-0000": a time in UTC
        date = date.replace(tzinfo=datetime.timezone.utc)
    return date


def same_instant(a, b):
    return int(a.timestamp()) == int(b.timestamp())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True, help="the IMAPS port")
    parser.add_argument("--ca-file", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--user", default="test")
    parser.add_argument("--password", default="secret")
    parser.add_argument("cli")
    parser.add_argument("store")
    parser.add_argument("manifest")
    args = parser.parse_args()

    differences = []
    account = Account(args)
    delimiter = next(iter(account.mailboxes("LIST", "").values()))

    def mailbox_name(names):
        return mutf7_encode(delimiter.join(
            [args.prefix] + [name.replace(delimiter, "_") for name in names]))

    # The store's folders by their manifest name ("/"-joined from the root), each to its
    # mailbox; the root is the prefix itself.
    tree = folder_tree(args.cli, args.store)
    by_folder = {"/".join(path): mailbox_name(path[1:]) for path in tree}
    entries = collections.defaultdict(list)
    for line in open(args.manifest, encoding="utf-8"):
        entry = json.loads(line)
        if "Summary" in entry or not entry.get("Output"):
            continue
        folder = entry["Folder"]
        if folder not in by_folder and folder.endswith(" (deleted)"):
            path = folder[: -len(" (deleted)")]
            names = next(p for p in tree if "/".join(p) == path)[1:]
            names = names[:-1] + [names[-1] + " (deleted)"]
            by_folder[folder] = mailbox_name(names)
        entries[by_folder[folder]].append(entry)
    expected_boxes = set(by_folder.values())

    # The tree: exactly the expected mailboxes under the prefix, each subscribed.
    root = mutf7_encode(args.prefix)
    found_boxes, subscribed = {}, {}
    for pattern in (root, root + delimiter + "*"):
        found_boxes.update(account.mailboxes("LIST", pattern))
        subscribed.update(account.mailboxes("LSUB", pattern))
    for box in sorted(expected_boxes - set(found_boxes)):
        differences.append(f"{mutf7_decode(box)}: no such mailbox")
    for box in sorted(set(found_boxes) - expected_boxes):
        differences.append(f"{mutf7_decode(box)}: a mailbox the store has no folder for")
    for box in sorted(expected_boxes & set(found_boxes) - set(subscribed)):
        differences.append(f"{mutf7_decode(box)}: not subscribed")

    for box in sorted(expected_boxes & set(found_boxes)):
        shown = mutf7_decode(box)
        keywords, messages = account.messages(box)
        before = len(differences)
        expected = entries.get(box, [])
        if len(messages) != len(expected):
            differences.append(f"{shown}: {len(messages)} messages, expected {len(expected)}")
        # Matched by their bytes; among equal bodies, first by whole agreement.
        unmatched = collections.defaultdict(list)
        for message in messages:
            unmatched[message[0]].append(message)
        copied = {}
        for entry in expected:
            with open(entry["Output"], "rb") as file:
                body = file.read()
            name = os.path.basename(entry["Output"])
            copied[body] = name
            flags = set() if entry["Status"] == "deleted" else {
                STATE_FLAGS[state] for state in entry["State"]
                if state in STATE_FLAGS and (state != "forwarded" or keywords)}
            date = expected_date(entry, body)
            candidates = unmatched[body]
            if not candidates:
                differences.append(f"{shown}: missing {name}")
                continue
            exact = [m for m in candidates
                     if m[1] == flags and (date is None or same_instant(m[2], date))]
            message = (exact or candidates)[0]
            candidates.remove(message)
            if message[1] != flags:
                differences.append(f"{shown}: {name}: flags {sorted(message[1])}, "
                                   f"expected {sorted(flags)}")
            if date is not None and not same_instant(message[2], date):
                differences.append(f"{shown}: {name}: INTERNALDATE {message[2].isoformat()}, "
                                   f"expected {date.isoformat()}")
        for body, rest in unmatched.items():
            for message in rest:
                if body in copied:
                    differences.append(f"{shown}: one more copy of {copied[body]}")
                    continue
                head = email.parser.BytesHeaderParser().parsebytes(body)
                differences.append(f"{shown}: a message not in the export ({len(body)} bytes, "
                                   f"Message-ID {head.get('Message-ID')})")
        # An empty or doubled mailbox would bury the rest: its first few lines say enough.
        if len(differences) - before > 6:
            more = len(differences) - before - 5
            differences[before + 5:] = [f"{shown}: and {more} more differences"]
    account.imap.logout()

    for difference in differences:
        print(difference)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
