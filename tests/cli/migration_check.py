#!/usr/bin/env python3
"""Reads the four exports of the demo store made by migration_test.sh with Python's own
mailbox and email packages and checks them against what dorvane-cli list, deleted and cat
say the store holds: the folders, each folder's count, each message's bytes (once each
format's rules are undone), its state and, for 8-bit header fields, the re-encoding.

    migration_check.py CLI STORE OUT     (OUT holds eml/, mbox/, thunderbird/, maildir/)
"""
import email
import email.policy
import json
import mailbox
import os
import re
import subprocess
import sys

cli, store, out = sys.argv[1:4]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL", text)


def run(*args):
    return subprocess.run([cli, *args], capture_output=True, check=False).stdout


def rows(*args):
    return [json.loads(line) for line in run(*args).splitlines() if line.startswith(b"{")]


# The store as the CLI lists it: folder paths, and per folder the messages' texts.
folders = rows("list", os.path.join(store, "folders.dbx"), "--json")
by_id = {f["FolderId"]: f for f in folders}


def tree_path(folder):
    parts = [folder["FolderName"]]
    while folder["ParentId"] != folder["FolderId"] and folder["ParentId"] in by_id:
        folder = by_id[folder["ParentId"]]
        parts.insert(0, folder["FolderName"])
    return parts


READ, ANSWERED, FORWARDED, MARKED, DRAFT = 0x80, 0x80000, 0x100000, 0x20, 0x08
expected = {}  # tuple(path) -> list of (text bytes, Value01)
for folder in folders:
    if not folder["FileName"]:
        continue
    path = os.path.join(store, folder["FileName"])
    listed = rows("list", path, "--json")
    salvaged = not listed
    if salvaged:
        listed = rows("recover", path, "--json")
    cat = ["cat", "--recovered"] if salvaged else ["cat"]
    texts = [(run(*cat, path, str(m["DataOffset"])), 0 if salvaged else m["Value01"])
             for m in listed]
    expected[tuple(tree_path(folder))] = texts
    # A salvaged folder's scan has given every message its file holds, deleted ones too.
    deleted = [] if salvaged else rows("deleted", path, "--json")
    if deleted:
        name = tree_path(folder)
        name[-1] += " (deleted)"
        expected[tuple(name)] = [(run("cat", "--recovered", path, str(m["DataOffset"])), 0)
                                 for m in deleted]
if len(expected) != 12:
    fail(f"the demo store should give 12 folders with messages, gave {len(expected)}")


def lf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")


def mboxrd_body(data):
    """A message's text as mboxrd writes it: LF breaks, ^>*From  quoted once more."""
    lines = lf(data).split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return b"".join((b">" + l if re.match(rb"^>*From ", l) else l) + b"\n" for l in lines)


def has_8bit_header(data):
    head = lf(data).split(b"\n\n", 1)[0]
    return any(b >= 0x80 for b in head)


ABROAD = {
    "zoe@example.se": ("Zoë Ångström", "Hälsningar från Göteborg"),
    "ivan@example.ru": ("Иван Петров", "Привет из Москвы"),
    "juergen@example.de": ("Jürgen Müller", "Grüße aus Köln"),
}


def check_encoded(where, data, original):
    """An 8-bit header re-encoded: ASCII only, names and subject decoded right, addresses
    intact, and the body untouched."""
    head, _, body = lf(data).partition(b"\n\n")
    if any(b >= 0x80 for b in head):
        fail(f"{where}: header still holds 8-bit bytes")
    message = email.message_from_bytes(data, policy=email.policy.default)
    sender = message["From"].addresses[0]
    want = ABROAD.get(sender.addr_spec)
    if want is None:
        # The demo's other umlaut messages (Inbox and others): the same sender and subject.
        want = ABROAD["juergen@example.de"] if "juergen" in sender.addr_spec else None
    if want is None or (sender.display_name, str(message["Subject"])) != want:
        fail(f"{where}: decoded as {sender.display_name!r} / {message['Subject']!r}")
    if body != lf(original).partition(b"\n\n")[2]:
        fail(f"{where}: the body changed")


def check_message(where, data, original, encoded):
    """data (as the format stores it, its rules undone to LF text) against the stored text."""
    if not original.endswith((b"\n", b"\r")):
        original += b"\n"  # an mbox message always ends its last line
    if has_8bit_header(original):
        if encoded:
            check_encoded(where, data, original)
        elif lf(data) != lf(original):
            fail(f"{where}: bytes differ from the stored text")
    elif lf(data) != lf(original):
        fail(f"{where}: bytes differ from the stored text")


def thunderbird_flags(value01):
    return ((0x1 if value01 & READ else 0) | (0x2 if value01 & ANSWERED else 0)
            | (0x4 if value01 & MARKED else 0) | (0x1000 if value01 & FORWARDED else 0))


def maildir_flags(value01):
    return "".join(flag for flag, bit in (("D", DRAFT), ("F", MARKED), ("P", FORWARDED),
                                          ("R", ANSWERED), ("S", READ)) if value01 & bit)


def unquote(data):
    return b"\n".join(l[1:] if re.match(rb"^>+From ", l) else l for l in data.split(b"\n"))


for parts, texts in expected.items():
    label = "/".join(parts)
    # .eml files: numbered, exact copies with CR LF.
    eml_dir = os.path.join(out, "eml", *parts)
    emls = sorted((f for f in os.listdir(eml_dir) if f.endswith(".eml")),
                  key=lambda f: int(f.split("_", 1)[0]))
    if len(emls) != len(texts):
        fail(f"eml {label}: {len(emls)} files for {len(texts)} messages")
    for name, (text, _) in zip(emls, texts):
        with open(os.path.join(eml_dir, name), "rb") as f:
            data = f.read()
        if data != lf(text).replace(b"\n", b"\r\n"):
            fail(f"eml {label}/{name}: not the stored text with CR LF")

    # mbox: read by Python's mbox; the file holds exactly the mboxrd of each message.
    box_path = os.path.join(out, "mbox", *parts, parts[-1] + ".mbox")
    box = mailbox.mbox(box_path, create=False)
    if len(box) != len(texts):
        fail(f"mbox {label}: {len(box)} messages for {len(texts)}")
    with open(box_path, "rb") as f:
        raw = f.read()
    if re.sub(rb"(?m)^From .*\n", b"", raw) != b"".join(mboxrd_body(t) + b"\n" for t, _ in texts):
        fail(f"mbox {label}: the file is not the mboxrd of the stored texts")

    # Thunderbird: an mbox file named after the folder in NAME.sbd directories.
    tb_path = os.path.join(out, "thunderbird",
                           *[p + ".sbd" for p in parts[:-1]], parts[-1])
    tb = mailbox.mbox(tb_path, create=False)
    if len(tb) != len(texts):
        fail(f"thunderbird {label}: {len(tb)} messages for {len(texts)}")
    for i, (key, (text, value01)) in enumerate(zip(tb.keys(), texts)):
        data = tb.get_bytes(key)
        if not data.startswith(b"X-Mozilla-Status: "):
            fail(f"thunderbird {label} #{i + 1}: does not begin with X-Mozilla-Status")
            continue
        status_line, status2, rest = data.split(b"\n", 2)
        if status_line != b"X-Mozilla-Status: %04x" % thunderbird_flags(value01):
            fail(f"thunderbird {label} #{i + 1}: {status_line!r} for state {value01:#x}")
        if status2 != b"X-Mozilla-Status2: 00000000":
            fail(f"thunderbird {label} #{i + 1}: {status2!r}")
        check_message(f"thunderbird {label} #{i + 1}", unquote(rest), text, encoded=True)
    with open(tb_path, "rb") as f:
        separators = [l for l in f.read().split(b"\n") if l.startswith(b"From ")]
    if any(not re.match(rb"^From - \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}$", s)
           for s in separators):
        fail(f"thunderbird {label}: a separator is not 'From - DATE'")

    # Maildir: one per folder, nested; state in the names; bytes with LF.
    md_path = os.path.join(out, "maildir", *parts)
    md = mailbox.Maildir(md_path, factory=None, create=False)
    if len(md) != len(texts):
        fail(f"maildir {label}: {len(md)} messages for {len(texts)}")
    for key in md.keys():
        message = md.get_message(key)
        name = os.path.basename(md._lookup(key))
        match = re.match(r"^(\d+)\.(\d+)_([0-9a-f]{16})\.dorvane:2,([A-Z]*)$", name)
        if not match:
            fail(f"maildir {label}: the name {name!r}")
            continue
        row = int(match.group(2)) - 1
        text, value01 = texts[row]
        if message.get_flags() != maildir_flags(value01):
            fail(f"maildir {label}/{name}: flags {message.get_flags()!r} for state {value01:#x}")
        if message.get_subdir() != "cur":
            fail(f"maildir {label}/{name}: not in cur/")
        check_message(f"maildir {label}/{name}", md.get_bytes(key), text, encoded=True)
    if os.listdir(os.path.join(md_path, "tmp")):
        fail(f"maildir {label}: tmp/ is not empty")

# Every Thunderbird folder has its mbox file, subfolders in NAME.sbd.
for folder in folders:
    parts = tree_path(folder)
    tb_path = os.path.join(out, "thunderbird", *[p + ".sbd" for p in parts[:-1]], parts[-1])
    if not os.path.isfile(tb_path):
        fail(f"thunderbird: no mbox file for {'/'.join(parts)}")

# The manifests: one line per message, then the summary; HeadersEncoded where 8-bit.
total = sum(len(t) for t in expected.values())
for fmt in ("eml", "mbox", "thunderbird", "maildir"):
    with open(os.path.join(out, fmt + ".jsonl"), encoding="utf-8") as f:
        lines = [json.loads(l) for l in f]
    summary = lines.pop()["Summary"]
    if len(lines) != total or sum(summary.values()) != total:
        fail(f"manifest {fmt}: {len(lines)} lines, summary {summary}, for {total} messages")
    if summary["deleted"] != 2 or summary["recovered"] != len(expected[("Outlook Express", "Damaged Inbox")]):
        fail(f"manifest {fmt}: summary {summary}")
    encoded = sum(1 for l in lines if l["HeadersEncoded"])
    eight_bit = sum(1 for t in expected.values() for text, _ in t if has_8bit_header(text))
    if encoded != (eight_bit if fmt in ("thunderbird", "maildir") else 0):
        fail(f"manifest {fmt}: {encoded} messages with encoded headers, {eight_bit} 8-bit")
    for l in lines[:3]:
        keys = ["Source", "Folder", "Row", "DataOffset", "MsgSize", "Received", "MessageId",
                "State", "Status", "Reason", "HeadersEncoded", "Output", "Position", "SHA256",
                "OutputSHA256"]
        if list(l) != keys:
            fail(f"manifest {fmt}: keys {list(l)}")
    first = lines[0]
    if (first["Folder"], first["Row"], first["Received"]) != \
            ("Outlook Express/Inbox", 0, "2002-01-01T08:00:00Z"):
        fail(f"manifest {fmt}: first line {first}")

print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
