/*
 * Holds one logged-in IMAP connection through libetpan and carries out the upload's commands on
 * it. The constructor connects with TLS from the start or over STARTTLS, checks the server's
 * certificate itself with OpenSSL, and logs in, re-reading the capabilities at each step and
 * enabling UTF8=ACCEPT when it is offered; the destructor logs out. ReadCapabilities and
 * EnableUtf8 set the flags the session keeps (multiAppend_, literalPlus_, utf8Accept_, utf8Names_,
 * appendLimit_), and Append chooses its way of sending by literalPlus_. Mailbox names go to the
 * server as given. A failed command goes through Fail, which throws ConnectionLost when the stream
 * or its parsing broke and ImapError, with the server's text, otherwise.
 */
#include "upload/imap_session.h"

#include <libetpan/libetpan.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace dorvane::upload {

namespace {

// How long a silent server is waited for before the connection counts as lost.
constexpr time_t kTimeoutSeconds = 60;

// IMAP capability and keyword names compare without regard to case; only ASCII letters change, so
// other bytes pass through as they are.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Makes an OpenSSL free function into a unique_ptr deleter, so every early return in
// CertificateProblem frees what it built.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
// Frees each certificate still in the stack and then the stack itself, since the intermediates are
// handed over to it with release().
void FreeX509Stack(STACK_OF(X509) * stack) {
    sk_X509_pop_free(stack, X509_free);
}
using ChainPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeX509Stack>>;

// Parses one DER certificate of libetpan's chain, giving null when the bytes are not a
// certificate; d2i_X509 advances only the local pointer.
X509Ptr CertificateOfDer(const MMAPString* der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der->str);
    return X509Ptr(d2i_X509(nullptr, &bytes, static_cast<long>(der->len)));
}

// Why the chain the server showed is not to be trusted for host; none when it is. libetpan
// (on GnuTLS) hands over the chain but checks nothing, so the check is ours: the chain up
// to an authority of the system or the given file, valid today, issued for host.
std::optional<std::string> CertificateProblem(mailstream* stream, const ImapAccount& account) {
    // Entry 0 is taken as the server's own certificate and the rest as intermediates; all are
    // copied into OpenSSL objects before libetpan's chain is freed, exactly once on either path.
    carray* chain = mailstream_get_certificate_chain(stream);
    if (chain == nullptr || carray_count(chain) == 0) {
        if (chain != nullptr) mailstream_certificate_chain_free(chain);
        return "the server showed no certificate";
    }
    X509Ptr leaf = CertificateOfDer(static_cast<MMAPString*>(carray_get(chain, 0)));
    ChainPtr intermediates(sk_X509_new_null());
    for (unsigned i = 1; i < carray_count(chain); ++i) {
        // An unreadable intermediate is left out rather than failing here; verification then
        // decides whether the chain still reaches an authority.
        if (X509Ptr cert = CertificateOfDer(static_cast<MMAPString*>(carray_get(chain, i)))) {
            sk_X509_push(intermediates.get(), cert.release());
        }
    }
    mailstream_certificate_chain_free(chain);
    if (!leaf) return "the server's certificate cannot be read";
    StorePtr store(X509_STORE_new());
    // OpenSSL's default system locations are loaded first, and a CaFile adds its certificates to
    // them rather than replacing them.
    X509_STORE_set_default_paths(store.get());
    if (!account.CaFile.empty() && X509_STORE_load_file(store.get(), account.CaFile.c_str()) != 1) {
        return "cannot read the certificate file " + account.CaFile;
    }
    StoreCtxPtr context(X509_STORE_CTX_new());
    X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get());
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    // set1_ip_asc accepts only a literal IPv4 or IPv6 address, so "::1" is matched against the
    // certificate's address entries and any other host against its names.
    const bool address = X509_VERIFY_PARAM_set1_ip_asc(param, account.Host.c_str()) == 1;
    if (!address) X509_VERIFY_PARAM_set1_host(param, account.Host.c_str(), 0);
    // Verification builds the chain up to a trusted authority and checks the validity dates
    // against the current time and the host or address set above; on any failure OpenSSL's reason
    // is quoted.
    if (X509_verify_cert(context.get()) == 1) return std::nullopt;
    const int error = X509_STORE_CTX_get_error(context.get());
    return std::string("the server's certificate is not trusted (") +
           X509_verify_cert_error_string(error) + ")";
}

// The text libetpan kept from the server's last response, or empty when there is none, so that
// callers fall back to their own wording.
std::string ServerText(mailimap* imap) {
    if (imap == nullptr || imap->imap_response == nullptr) return {};
    return imap->imap_response;
}

// One message of a FETCH answer: its number, RFC822.SIZE and the header fields asked for.
HeldMessage HeldOf(const mailimap_msg_att* message) {
    HeldMessage one;
    one.Number = message->att_number;
    for (clistiter* at = clist_begin(message->att_list); at != nullptr; at = clist_next(at)) {
        const auto* item = static_cast<mailimap_msg_att_item*>(clist_content(at));
        // Dynamic items such as FLAGS are skipped; a message whose answer lacks RFC822.SIZE or the
        // header section keeps HeldMessage's default for it.
        if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC) continue;
        const mailimap_msg_att_static* attribute = item->att_data.att_static;
        if (attribute->att_type == MAILIMAP_MSG_ATT_RFC822_SIZE) {
            one.Size = attribute->att_data.att_rfc822_size;
        } else if (attribute->att_type == MAILIMAP_MSG_ATT_BODY_SECTION &&
                   attribute->att_data.att_body_section->sec_body_part != nullptr) {
            one.Fields.assign(attribute->att_data.att_body_section->sec_body_part,
                              attribute->att_data.att_body_section->sec_length);
        }
    }
    return one;
}

// Makes an IMAP quoted string: '"' and '\' each get a backslash, so a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

// Always in UTC, in IMAP's date-time form: 0 gives "01-Jan-1970 00:00:00 +0000", and gmtime_r's
// month 0 to 11 indexes kMonths.
std::string ImapDateTime(std::int64_t seconds) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%s-%04d %02d:%02d:%02d +0000", parts.tm_mday,
                  kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    return text;
}

// The steps run in order: greeting, capabilities, STARTTLS when asked for, certificate check,
// LOGIN, then capabilities again. The password goes out only after the certificate check has
// passed or, without TLS, only to a loopback host.
ImapSession::ImapSession(const ImapAccount& account) : account_(account) {
    // A server that goes away mid-write must end in an error the run reports (and a rerun
    // mends), not in SIGPIPE ending the program before it says what was uploaded.
    std::signal(SIGPIPE, SIG_IGN);
    imap_ = mailimap_new(0, nullptr);
    if (imap_ == nullptr) throw ImapError("out of memory");
    mailimap_set_timeout(imap_, kTimeoutSeconds);
    const std::string where = account_.Host + " port " + std::to_string(account_.Port);
    const int connected =
        account_.Protection == Security::Tls
            ? mailimap_ssl_connect(imap_, account_.Host.c_str(), account_.Port)
            : mailimap_socket_connect(imap_, account_.Host.c_str(), account_.Port);
    // Each of libetpan's three successful greeting results counts as connected; anything else is
    // reported under the likeliest cause.
    if (connected != MAILIMAP_NO_ERROR && connected != MAILIMAP_NO_ERROR_AUTHENTICATED &&
        connected != MAILIMAP_NO_ERROR_NON_AUTHENTICATED) {
        // A constructor that throws never runs the destructor, so the connection is freed here and
        // in the catch below.
        mailimap_free(imap_);
        imap_ = nullptr;
        throw ImapError("cannot connect to " + where +
                        (connected == MAILIMAP_ERROR_SSL ? ": the TLS handshake failed"
                         : connected == MAILIMAP_ERROR_CONNECTION_REFUSED
                             ? ": no server answers there"
                             : ": the server did not greet as an IMAP server"));
    }
    try {
        ReadCapabilities();
        bool secured = account_.Protection == Security::Tls;
        if (account_.Protection == Security::StartTls) {
            if (mailimap_has_extension(imap_, const_cast<char*>("STARTTLS")) != 0) {
                if (mailimap_socket_starttls(imap_) != MAILIMAP_NO_ERROR) {
                    throw ImapError("cannot start TLS with " + where);
                }
                secured = true;
                // What the server offered before TLS cannot be trusted after it.
                ReadCapabilities();
            } else if (!IsLoopbackHost(account_.Host)) {
                // Never a password in the clear over a network.
                throw ImapError(account_.Host +
                                " does not offer STARTTLS; use imaps:// (TLS from the start)");
            }
        }
        if (secured) {
            if (const auto problem = CertificateProblem(imap_->imap_stream, account_)) {
                throw ImapError("cannot trust " + account_.Host + ": " + *problem);
            }
        }
        const int login = mailimap_login(imap_, account_.User.c_str(), account_.Password.c_str());
        if (login != MAILIMAP_NO_ERROR) {
            const std::string text = ServerText(imap_);
            throw ImapError("cannot log in to " + account_.Host + " as " + account_.User +
                            (text.empty() ? std::string(": the server refused") : ": " + text));
        }
        // The server may offer more once it knows who we are.
        ReadCapabilities();
        // utf8Accept_ comes from the capabilities read after login, the list ENABLE goes by.
        if (utf8Accept_) EnableUtf8();
    } catch (...) {
        mailimap_free(imap_);
        imap_ = nullptr;
        throw;
    }
}

// LOGOUT's result is ignored: the connection is freed either way, and nothing is thrown from here.
ImapSession::~ImapSession() {
    if (imap_ == nullptr) return;
    mailimap_logout(imap_);
    mailimap_free(imap_);
}

// Never returns. A broken stream or an unparseable answer becomes ConnectionLost; any other code
// means the server declined, as in "host would not create the mailbox Archive: <server text>".
void ImapSession::Fail(int code, const std::string& doing) {
    if (code == MAILIMAP_ERROR_STREAM || code == MAILIMAP_ERROR_PARSE) {
        throw ConnectionLost("the connection to " + account_.Host + " was lost trying to " + doing);
    }
    const std::string text = ServerText(imap_);
    throw ImapError(account_.Host + " would not " + doing +
                    (text.empty() ? std::string() : ": " + text));
}

// Every flag is cleared before the new list is read, so one offered before STARTTLS or login but
// missing now is dropped; a failed CAPABILITY throws first and leaves the old flags.
void ImapSession::ReadCapabilities() {
    mailimap_capability_data* data = nullptr;
    const int r = mailimap_capability(imap_, &data);
    if (r != MAILIMAP_NO_ERROR) Fail(r, "say what it can do (CAPABILITY)");
    appendLimit_.reset();
    multiAppend_ = literalPlus_ = utf8Accept_ = false;
    for (clistiter* it = clist_begin(data->cap_list); it != nullptr; it = clist_next(it)) {
        const auto* cap = static_cast<struct mailimap_capability*>(clist_content(it));
        if (cap->cap_type != MAILIMAP_CAPABILITY_NAME || cap->cap_data.cap_name == nullptr) {
            continue;
        }
        const std::string name = LowerAscii(cap->cap_data.cap_name);
        if (name == "multiappend") multiAppend_ = true;
        if (name == "literal+") literalPlus_ = true;
        // UTF8=ONLY implies UTF8=ACCEPT (RFC 6855).
        if (name == "utf8=accept" || name == "utf8=only") utf8Accept_ = true;
        if (name.starts_with("appendlimit=")) {
            // The 12 skips "appendlimit=": "APPENDLIMIT=1000000" gives 1000000, and an empty value
            // gives 0.
            appendLimit_ = std::strtoull(name.c_str() + 12, nullptr, 10);
        }
    }
    mailimap_capability_data_free(data);
}

// Sends ENABLE UTF8=ACCEPT; utf8Names_ is set only when the server's ENABLED answer names
// UTF8=ACCEPT, not merely because the server announced it.
void ImapSession::EnableUtf8() {
    clist* wanted = clist_new();
    // The capability takes the copy over, and the list frees it with the rest.
    // NOLINTBEGIN(clang-analyzer-unix.Malloc)
    clist_append(wanted,
                 mailimap_capability_new(MAILIMAP_CAPABILITY_NAME, nullptr, strdup("UTF8=ACCEPT")));
    mailimap_capability_data* asked = mailimap_capability_data_new(wanted);
    // NOLINTEND(clang-analyzer-unix.Malloc)
    mailimap_capability_data* enabled = nullptr;
    const int r = mailimap_enable(imap_, asked, &enabled);
    // asked, and the copied name with it, is freed here whatever the outcome.
    mailimap_capability_data_free(asked);
    // A server that announces it but will not enable it gets modified UTF-7, which every
    // server reads: a refusal is no reason to stop.
    if (r == MAILIMAP_ERROR_STREAM || r == MAILIMAP_ERROR_PARSE) Fail(r, "enable UTF8=ACCEPT");
    // A NO or BAD answer, or no ENABLED line, leaves utf8Names_ as it was.
    if (r != MAILIMAP_NO_ERROR || enabled == nullptr) return;
    for (clistiter* it = clist_begin(enabled->cap_list); it != nullptr; it = clist_next(it)) {
        const auto* cap = static_cast<struct mailimap_capability*>(clist_content(it));
        if (cap->cap_type == MAILIMAP_CAPABILITY_NAME && cap->cap_data.cap_name != nullptr &&
            LowerAscii(cap->cap_data.cap_name) == "utf8=accept") {
            utf8Names_ = true;
        }
    }
    mailimap_capability_data_free(enabled);
}

// LIST "" "" asks only for the hierarchy delimiter, not for the mailboxes. The first answer's
// delimiter is taken, and no answer gives '\0', JoinMailboxLevels' no-hierarchy case.
char ImapSession::Delimiter() {
    clist* list = nullptr;
    const int r = mailimap_list(imap_, "", "", &list);
    if (r != MAILIMAP_NO_ERROR) Fail(r, "list the mailboxes");
    char delimiter = '\0';
    if (list != nullptr && clist_begin(list) != nullptr) {
        delimiter =
            static_cast<mailimap_mailbox_list*>(clist_content(clist_begin(list)))->mb_delimiter;
    }
    if (list != nullptr) mailimap_list_result_free(list);
    return delimiter;
}

std::vector<std::string> ImapSession::Mailboxes() {
    clist* list = nullptr;
    // The pattern "*" lists every mailbox at every depth; the names are kept as the server sends
    // them, still encoded.
    const int r = mailimap_list(imap_, "", "*", &list);
    if (r != MAILIMAP_NO_ERROR) Fail(r, "list the mailboxes");
    std::vector<std::string> names;
    for (clistiter* it = list == nullptr ? nullptr : clist_begin(list); it != nullptr;
         it = clist_next(it)) {
        names.emplace_back(static_cast<mailimap_mailbox_list*>(clist_content(it))->mb_name);
    }
    if (list != nullptr) mailimap_list_result_free(list);
    return names;
}

void ImapSession::Create(const std::string& mailbox) {
    // The name goes out exactly as given, so it must already be joined and in the server's
    // encoding; the same holds for Subscribe.
    const int r = mailimap_create(imap_, mailbox.c_str());
    if (r != MAILIMAP_NO_ERROR) Fail(r, "create the mailbox " + mailbox);
}

void ImapSession::Subscribe(const std::string& mailbox) {
    const int r = mailimap_subscribe(imap_, mailbox.c_str());
    if (r != MAILIMAP_NO_ERROR) Fail(r, "subscribe to the mailbox " + mailbox);
}

// EXAMINE when readOnly, so that opening changes nothing, and SELECT otherwise. Exists is the
// EXISTS count, and Keywords is true when PERMANENTFLAGS has "\*" or names $Forwarded in any case;
// without selection info both keep Opened's defaults.
ImapSession::Opened ImapSession::Select(const std::string& mailbox, bool readOnly) {
    const int r = readOnly ? mailimap_examine(imap_, mailbox.c_str())
                           : mailimap_select(imap_, mailbox.c_str());
    if (r != MAILIMAP_NO_ERROR) Fail(r, "open the mailbox " + mailbox);
    Opened opened;
    const mailimap_selection_info* info = imap_->imap_selection_info;
    if (info == nullptr) return opened;
    opened.Exists = info->sel_exists;
    for (clistiter* it = info->sel_perm_flags == nullptr ? nullptr
                                                         : clist_begin(info->sel_perm_flags);
         it != nullptr; it = clist_next(it)) {
        const auto* perm = static_cast<mailimap_flag_perm*>(clist_content(it));
        // "\*": any keyword may be set; or the one we want, named.
        if (perm->fl_type == MAILIMAP_FLAG_PERM_ALL) opened.Keywords = true;
        if (perm->fl_type == MAILIMAP_FLAG_PERM_FLAG && perm->fl_flag != nullptr &&
            perm->fl_flag->fl_type == MAILIMAP_FLAG_KEYWORD &&
            LowerAscii(perm->fl_flag->fl_data.fl_keyword) == "$forwarded") {
            opened.Keywords = true;
        }
    }
    return opened;
}

std::vector<HeldMessage> ImapSession::Held(const std::vector<std::string>& fields,
                                           std::uint32_t first, std::uint32_t last) {
    // The sequence numbers from first to last, both included.
    return Held(fields, mailimap_set_new_interval(first, last));
}

std::vector<HeldMessage> ImapSession::Held(const std::vector<std::string>& fields,
                                           const std::vector<std::uint32_t>& numbers) {
    // Consecutive numbers share a range, so {3, 4, 5, 9} becomes 3:5,9; only ascending neighbours
    // join, so unsorted input gives more ranges.
    if (numbers.empty()) return {};
    // Runs of numbers as ranges ("3:9"), so that the command stays short; when even those
    // are many, the whole mailbox, as a server takes lines of limited length.
    constexpr std::size_t kMostRanges = 500;
    mailimap_set* set = mailimap_set_new_empty();
    std::size_t ranges = 0;
    // ranges counts each range added; the loop stops once the 501st is built, and then the whole
    // mailbox is asked for instead.
    for (std::size_t i = 0; i < numbers.size() && ranges <= kMostRanges; ++ranges) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        mailimap_set_add_interval(set, numbers[i], numbers[j]);
        i = j + 1;
    }
    if (ranges > kMostRanges) {
        mailimap_set_free(set);
        set = mailimap_set_new_interval(1, 0);
    }
    return Held(fields, set);
}

// Takes over set and frees it, together with the fetch description and the strdup'ed field names
// it holds, before any failure is reported. BODY.PEEK fetches the header fields without setting
// \Seen.
std::vector<HeldMessage> ImapSession::Held(const std::vector<std::string>& fields,
                                           mailimap_set* set) {
    std::vector<HeldMessage> held;
    mailimap_fetch_type* fetch = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(fetch, mailimap_fetch_att_new_rfc822_size());
    clist* names = clist_new();
    for (const std::string& field : fields) clist_append(names, strdup(field.c_str()));
    mailimap_section* section = mailimap_section_new_header_fields(mailimap_header_list_new(names));
    mailimap_fetch_type_new_fetch_att_list_add(fetch,
                                               mailimap_fetch_att_new_body_peek_section(section));
    clist* result = nullptr;
    const int r = mailimap_fetch(imap_, set, fetch, &result);
    mailimap_set_free(set);
    mailimap_fetch_type_free(fetch);
    if (r != MAILIMAP_NO_ERROR) Fail(r, "say what the mailbox holds");
    held.reserve(clist_count(result));
    // One HeldMessage for each FETCH answer, in the order the server sent them.
    for (clistiter* it = clist_begin(result); it != nullptr; it = clist_next(it)) {
        held.push_back(HeldOf(static_cast<mailimap_msg_att*>(clist_content(it))));
    }
    mailimap_fetch_list_free(result);
    return held;
}

// Returns nothing when the server stored the messages and its refusal text when it answered NO or
// BAD; a broken connection throws instead. One message without LITERAL+ goes through libetpan's
// APPEND, and anything else is written here with non-synchronizing literals.
std::optional<std::string> ImapSession::Append(const std::string& mailbox,
                                               const std::vector<AppendItem>& items) {
    if (items.size() == 1 && !literalPlus_) {
        // libetpan's own APPEND, which waits for the server's go-ahead before the bytes.
        mailimap_flag_list* flags = mailimap_flag_list_new_empty();
        // NOLINTBEGIN(clang-analyzer-unix.Malloc): a keyword's flag owns its copy
        for (const std::string_view flag : items[0].Flags) {
            // The system flags have constructors of their own; anything else is a keyword,
            // which the flag takes over and frees.
            mailimap_flag* one =
                flag == "\\Seen"       ? mailimap_flag_new_seen()
                : flag == "\\Answered" ? mailimap_flag_new_answered()
                : flag == "\\Flagged"  ? mailimap_flag_new_flagged()
                : flag == "\\Draft"
                    ? mailimap_flag_new_draft()
                    : mailimap_flag_new_flag_keyword(strndup(flag.data(), flag.size()));
            mailimap_flag_list_add(flags, one);
        }
        // NOLINTEND(clang-analyzer-unix.Malloc)
        mailimap_date_time* date = nullptr;
        if (items[0].Date) {
            // The date's parts are UTC, as gmtime_r gives them, with the month turned into 1 to 12
            // for libetpan.
            const auto time = static_cast<std::time_t>(*items[0].Date);
            std::tm parts{};
            gmtime_r(&time, &parts);
            date = mailimap_date_time_new(parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900,
                                          parts.tm_hour, parts.tm_min, parts.tm_sec, 0);
        }
        const int r = mailimap_append(imap_, mailbox.c_str(), flags, date, items[0].Bytes.data(),
                                      items[0].Bytes.size());
        mailimap_flag_list_free(flags);
        if (date != nullptr) mailimap_date_time_free(date);
        if (r == MAILIMAP_NO_ERROR) return std::nullopt;
        // Only stream and parse errors throw; a refusal is returned, so the caller decides what to
        // do about that message.
        if (r == MAILIMAP_ERROR_STREAM || r == MAILIMAP_ERROR_PARSE) Fail(r, "send a message");
        const std::string text = ServerText(imap_);
        return text.empty() ? std::string("the server refused the message") : text;
    }
    // APPEND with LITERAL+ ("{N+}"): the bytes follow at once, and with MULTIAPPEND one
    // command carries many messages. libetpan sends neither, so the command is written
    // here; the server's answer is read by libetpan's own parser.
    // libetpan's parser takes the answer only under the tag it would have sent itself.
    const std::string tag = std::to_string(++imap_->imap_tag);
    std::string command = tag + " APPEND " + Quoted(mailbox);
    mailstream* stream = imap_->imap_stream;
    bool ok = true;
    for (const AppendItem& item : items) {
        // Each message adds " (flags) "date" {N+}" and CRLF, then its bytes, as in ' (\Seen)
        // "01-Jan-1970 00:00:00 +0000" {1234+}' before 1234 bytes; a lone CRLF after the last
        // message ends the command.
        command += " (";
        for (std::size_t i = 0; i < item.Flags.size(); ++i) {
            if (i > 0) command += ' ';
            command += item.Flags[i];
        }
        command += ')';
        if (item.Date) command += " \"" + ImapDateTime(*item.Date) + "\"";
        command += " {" + std::to_string(item.Bytes.size()) + "+}\r\n";
        // Once a write fails, ok stays false and nothing more is written.
        ok = ok && mailstream_write(stream, command.data(), command.size()) >= 0 &&
             mailstream_write(stream, item.Bytes.data(), item.Bytes.size()) >= 0;
        command.clear();
    }
    ok = ok && mailstream_write(stream, "\r\n", 2) >= 0 && mailstream_flush(stream) == 0;
    if (!ok) Fail(MAILIMAP_ERROR_STREAM, "send messages");
    // The answer is read into libetpan's buffer first, so that its parser can take it.
    if (mailimap_read_line(imap_) == nullptr) Fail(MAILIMAP_ERROR_STREAM, "send messages");
    mailimap_response* response = nullptr;
    const int r = mailimap_parse_response(imap_, &response);
    if (r != MAILIMAP_NO_ERROR) Fail(MAILIMAP_ERROR_STREAM, "send messages");
    std::optional<std::string> refused;
    const mailimap_response_done* done = response->rsp_resp_done;
    // An answer that ends without this command's tag, such as BYE, means the server hung up.
    if (done->rsp_type != MAILIMAP_RESP_DONE_TYPE_TAGGED) {
        mailimap_response_free(response);
        Fail(MAILIMAP_ERROR_STREAM, "send messages (the server closed the connection)");
    }
    const mailimap_resp_cond_state* state = done->rsp_data.rsp_tagged->rsp_cond_state;
    // On NO or BAD, the server's text, or a fallback when it gave none, becomes the returned
    // refusal.
    if (state->rsp_type != MAILIMAP_RESP_COND_STATE_OK) {
        const char* text = state->rsp_text == nullptr ? nullptr : state->rsp_text->rsp_text;
        refused = text != nullptr ? std::string(text) : std::string("the server refused");
    }
    mailimap_response_free(response);
    return refused;
}

}  // namespace dorvane::upload
