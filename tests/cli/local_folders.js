// Every folder of Thunderbird's Local Folders with its messages as Thunderbird indexed
// them, for marionette_client.py. A folder copied in while Thunderbird was closed has no
// summary file (.msf) yet: reading it before the mbox has been parsed gives 0 messages,
// so each folder is parsed first and read once parsing has ended.
const resolve = arguments[arguments.length - 1];
const { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");

// Resolves once the folder's summary is built. getDatabaseWithReparse returns at once when
// the summary is valid; otherwise it throws NS_ERROR_NOT_INITIALIZED, parses in the
// background and tells the listener when it is done.
function parsed(folder) {
  return new Promise((done, failed) => {
    const listener = {
      OnStartRunningUrl() {},
      OnStopRunningUrl(url, status) {
        if (Components.isSuccessCode(status)) {
          done();
        } else {
          failed(new Error(`${folder.URI}: parsing failed with status 0x${status.toString(16)}`));
        }
      },
      QueryInterface: ChromeUtils.generateQI(["nsIUrlListener"]),
    };
    try {
      folder.QueryInterface(Ci.nsIMsgLocalMailFolder).getDatabaseWithReparse(listener, null);
      done();
    } catch (e) {
      if (e.result != Cr.NS_ERROR_NOT_INITIALIZED) {
        failed(e);
      }
    }
  });
}

async function readFolders() {
  const folders = [];
  for (const folder of MailServices.accounts.localFoldersServer.rootFolder.descendants) {
    await parsed(folder);
    const names = [];
    for (let f = folder; f && !f.isServer; f = f.parent) {
      names.unshift(f.name);
    }
    const messages = [];
    for (const header of folder.messages) {
      messages.push({
        key: header.messageKey,
        messageId: header.messageId,
        author: header.mime2DecodedAuthor,
        subject: header.mime2DecodedSubject,
        date: header.date, // microseconds since 1970
        flags: header.flags,
        read: header.isRead,
        flagged: header.isFlagged,
      });
    }
    // The key is the message's place in the mbox file: sorted by it, the messages are in
    // the file's order.
    messages.sort((a, b) => a.key - b.key);
    folders.push({ path: names.join("/"), total: folder.getTotalMessages(false), messages });
  }
  return folders;
}

readFolders().then(resolve, e => resolve({ error: String(e) }));
