#!/usr/bin/env python3
"""Compares what Thunderbird shows of the Thunderbird export of a store with what is
expected of it, and prints one line per check: "ok   NAME" or "FAIL NAME: WHAT".

    thunderbird_compare.py DORVANE_CLI STORE_DIR EXPORT_DIR SHOWN.json

SHOWN.json is what local_folders.js read from Thunderbird. The expectations come from
the store through the command line's listings (folders, counts, state bits, received
times, the index's texts), from Python's mailbox and email packages reading the exported
files, and from a table of the names and subjects written in other alphabets.
"""
import calendar
import email
import email.policy
import email.utils
import json
import mailbox
import os
import re
import subprocess
import sys
import time

cli, store, export, shown_file = sys.argv[1:]
with open(shown_file, encoding="utf-8") as f:
    shown = json.load(f)


def check(name, ok, detail=""):
    print(f"ok   {name}" if ok else f"FAIL {name}: {detail}")


if isinstance(shown, dict):  # the script's error
    check("Thunderbird reads its folders", False, shown["error"])
    sys.exit()


def cli_rows(*args):
    run = subprocess.run([cli, *args, "--json"], capture_output=True)
    return run.returncode, [json.loads(line) for line in run.stdout.decode().split("\n") if line]


# Thunderbird's flags (nsMsgMessageFlags) from the store's state bits, each mapping as
# the store's format documents it: read, flagged, replied, forwarded.
STATE_TO_FLAGS = [(0x80, 0x0001), (0x20, 0x0004), (0x80000, 0x0002), (0x100000, 0x1000)]
FLAGS_SHOWN = 0x0001 | 0x0004 | 0x0002 | 0x1000


def flags_of(value01):
    return sum(flag for bit, flag in STATE_TO_FLAGS if value01 & bit)


# The store: every folder of the catalogue under its "/"-joined path, with the rows of
# its index. A folder whose index cannot be read is exported from what recovery finds;
# the deleted messages of a readable one go to a sibling "NAME (deleted)". Recovered and
# deleted messages carry no state.
_, catalogue = cli_rows("list", f"{store}/folders.dbx")
by_id = {row["FolderId"]: row for row in catalogue}


def path_of(row):
    names = [row["FolderName"]]
    while row["FolderId"] != 0:
        row = by_id[row["ParentId"]]
        names.insert(0, row["FolderName"])
    return "/".join(names)


expected = {}  # path -> (message count, {Message-ID: index row} or None)
for row in catalogue:
    path = path_of(row)
    if not row["FileName"]:
        expected[path] = (0, {})
        continue
    dbx = f"{store}/{row['FileName']}"
    status, rows = cli_rows("list", dbx)
    if status != 0:
        expected[path] = (len(cli_rows("recover", dbx)[1]), None)
        continue
    ids = [r["Text07"].strip("<>") for r in rows]
    assert len(set(ids)) == len(ids), f"{path}: Message-IDs repeat in the store"
    expected[path] = (len(rows), dict(zip(ids, rows)))
    deleted = cli_rows("deleted", dbx)[1]
    if deleted:
        expected[f"{path} (deleted)"] = (len(deleted), None)

# Thunderbird's own folders (Trash, Unsent Messages) sit beside the export's.
shown = {f["path"]: f for f in shown if f["path"].split("/")[0] == "Outlook Express"}
check("Thunderbird shows every folder of the store and no other",
      sorted(shown) == sorted(expected),
      f"missing {sorted(set(expected) - set(shown))}, extra {sorted(set(shown) - set(expected))}")


def mbox_file(path):
    parts = path.split("/")
    return os.path.join(export, *[p + ".sbd" for p in parts[:-1]], parts[-1])


def from_line_time(message):
    # "From - Sun Jun 12 09:30:00 2005": the received time, else the Date header's.
    stamp = message.get_from().split(" ", 1)[1].strip()
    return calendar.timegm(time.strptime(stamp, "%a %b %d %H:%M:%S %Y"))


def received_time(row):
    # FILETIME: 100 ns ticks since 1601.
    return row["ReceivedTime"] // 10_000_000 - 11_644_473_600


def decoded(text, field):
    # Python's own reading of the exported header: an independent decoder.
    return str(email.message_from_bytes(text, policy=email.policy.default)[field] or "")


def without_re(subject):
    # Thunderbird shows a subject without its "Re: " prefixes (and flags the message).
    return re.sub(r"^(?:re: *)+", "", subject, flags=re.IGNORECASE)


# The messages with 8-bit names and subjects, each written in a charset of its own (UTF-8,
# KOI8-R, windows-1252), and their copies in other folders: what a reader must see.
WRITTEN_ABROAD = {
    "zoe@example.se": ("Zoë Ångström <zoe@example.se>", "Hälsningar från Göteborg"),
    "ivan@example.ru": ("Иван Петров <ivan@example.ru>", "Привет из Москвы"),
    "juergen@example.de": ("Jürgen Müller <juergen@example.de>", "Grüße aus Köln"),
}


def expected_texts(row, text):
    sender = email.utils.parseaddr(decoded(text, "From"))[1]
    if sender in WRITTEN_ABROAD:
        return WRITTEN_ABROAD[sender]
    # Otherwise the index's texts, which the store's own program showed; recovered and
    # deleted messages have none, and Python's reading of the header stands in.
    if row:
        return row["FromName"], without_re(row["Subject"])
    return decoded(text, "From"), without_re(decoded(text, "Subject"))


counted = compared = 0
for path in sorted(set(shown) & set(expected)):
    folder = shown[path]
    count, index = expected[path]
    box = mailbox.mbox(mbox_file(path), create=False)
    written = [(box[key], box.get_bytes(key)) for key in box.keys()]
    check(f"{path}: {count} messages",
          folder["total"] == len(folder["messages"]) == len(written) == count,
          f"Thunderbird {folder['total']} ({len(folder['messages'])} listed),"
          f" mbox {len(written)}, store {count}")
    counted += folder["total"]
    wrong = []
    for (message, text), header in zip(written, folder["messages"]):
        message_id = (message["Message-ID"] or "").strip().strip("<>")
        if header["messageId"] != message_id:
            wrong.append(f"message {message_id!r} shown as {header['messageId']!r}")
            continue
        row = index.get(message_id) if index is not None else None
        if index is not None and row is None:
            wrong.append(f"{message_id}: not in the store's index")
            continue
        want_flags = flags_of(row["Value01"]) if row else 0
        got_flags = header["flags"] & FLAGS_SHOWN
        if got_flags != want_flags or header["read"] != bool(want_flags & 1) \
                or header["flagged"] != bool(want_flags & 4):
            wrong.append(f"{message_id}: flags {got_flags:#x}, expected {want_flags:#x}")
        # The store's received time; for recovered and deleted messages the From line's.
        # With no time at all the From line holds 1970 and Thunderbird shows the moment
        # it indexed the message: nothing to compare.
        when = received_time(row) if row and row["ReceivedTime"] else from_line_time(message)
        if when != 0 and header["date"] != when * 1_000_000:
            wrong.append(f"{message_id}: date {header['date']}, expected {when * 1_000_000}")
        author, subject = expected_texts(row, text)
        if (header["author"], header["subject"]) != (author, subject):
            wrong.append(f"{message_id}: shown {header['author']!r} / {header['subject']!r},"
                         f" expected {author!r} / {subject!r}")
        compared += 1
    check(f"{path}: state, date, author and subject of each message", not wrong,
          "; ".join(wrong))
print(f"Thunderbird shows {counted} messages; {compared} compared one by one")

# The folder of mail from abroad, exactly as a reader there expects to see it.
ABROAD = list(WRITTEN_ABROAD.values())
abroad = shown.get("Outlook Express/Abroad", {"messages": []})["messages"]
got = [(m["author"], m["subject"]) for m in abroad]
check("Abroad: names and subjects decoded", got == ABROAD, f"{got}")
check("Abroad: every message read", [m["read"] for m in abroad] == [True] * len(ABROAD))
check("Deleted Items (deleted): the two deleted messages",
      shown.get("Outlook Express/Deleted Items (deleted)", {}).get("total") == 2)
