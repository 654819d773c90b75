# A private Dovecot IMAP server for the upload tests and benchmark, sourced after
# tests/test_helpers.sh. Nothing of a system Dovecot is used or touched: the server has a
# configuration, certificate, sockets, state, log and mail of its own in a temporary
# directory, listens on 127.0.0.1 only, on two ports nobody else holds, and is stopped
# when the script exits, whatever happened.
#
#   start_dovecot [--user NAME] [--password WORD] [--append-limit BYTES | --capability LIST]
#                 [VAR_PREFIX]
#       starts a server with one account (default test / secret) whose mail is a Maildir
#       (Maildir++ layout: the hierarchy delimiter is "."), and sets
#         VAR_PREFIX IMAP_PORT    STARTTLS offered (and plain-text login allowed)
#         VAR_PREFIX IMAPS_PORT   TLS from the start
#         VAR_PREFIX DOVECOT_DIR  the server's directory: cert.pem (self-signed, for
#                                 127.0.0.1 and localhost: the client's --ca-file),
#                                 dovecot.conf, dovecot.log, Maildir
#       e.g. start_dovecot --append-limit 5000 SMALL_ sets SMALL_IMAP_PORT and so on.
#       --append-limit makes the server refuse larger messages and announce
#       APPENDLIMIT=BYTES in its capabilities. --capability makes it announce only LIST
#       once logged in (e.g. "IMAP4rev1" for a server without MULTIAPPEND and LITERAL+),
#       so that a client takes its plainer ways. Returns 1, the log on stderr, when the
#       server does not start.
#   stop_dovecot [VAR_PREFIX]     stops that server; its directory and mail stay.
#   restart_dovecot [VAR_PREFIX]  starts it again: same ports, same mail.
#   dovecot_maildir [VAR_PREFIX]  prints the account's Maildir.
#   require_dovecot               ends the test as skipped (77) where Dovecot is not
#                                 installed.

require_dovecot() {
    if ! command -v dovecot > /dev/null; then
        echo "dovecot is not installed (Debian: dovecot-imapd): skipped"
        exit 77
    fi
}

# Two TCP ports that are free now. The kernel picks them; both are held until both are
# known, so they differ.
_dovecot_free_ports() {
    python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))
'
}

# Waits up to 20 s for PORT on 127.0.0.1 to accept a connection, or with "closed" for
# nothing to accept connections there any more.
_dovecot_wait_port() {
    python3 - "$1" "${2:-open}" << 'EOF'
import socket, sys, time
port, want_open = int(sys.argv[1]), sys.argv[2] == "open"
deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        is_open = True
    except OSError:
        is_open = False
    if is_open == want_open:
        sys.exit(0)
    time.sleep(0.05)
sys.exit(1)
EOF
}

_dovecot_self_signed_certificate() {
    local dir=$1
    # A configuration of our own rather than the system's openssl.cnf, whose default
    # extensions vary between distributions. The certificate is its own authority
    # (CA:TRUE, keyCertSign) so that a client given it as --ca-file accepts it as a trust
    # anchor, and names the address the tests connect to.
    cat > "$dir/openssl.cnf" << 'EOF'
[req]
distinguished_name = dn
x509_extensions = ext
prompt = no
[dn]
CN = 127.0.0.1
[ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, digitalSignature, keyEncipherment, keyCertSign
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
EOF
    openssl req -x509 -config "$dir/openssl.cnf" -newkey rsa:2048 -nodes -days 2 \
        -keyout "$dir/key.pem" -out "$dir/cert.pem" > "$dir/openssl.log" 2>&1 || {
        cat "$dir/openssl.log" >&2
        return 1
    }
}

start_dovecot() {
    local user=test password=secret append_limit='' capability='' prefix=''
    while [ $# -gt 0 ]; do
        case $1 in
            --user) user=$2; shift 2 ;;
            --password) password=$2; shift 2 ;;
            --append-limit) append_limit=$2; shift 2 ;;
            --capability) capability=$2; shift 2 ;;
            *) prefix=$1; shift ;;
        esac
    done
    local dir server_dir ports imap_port imaps_port
    # (make_temp_dir's own local is called dir.)
    make_temp_dir server_dir dovecot
    dir=$server_dir
    ports=$(_dovecot_free_ports) || return 1
    read -r imap_port imaps_port <<< "$ports"
    _dovecot_self_signed_certificate "$dir" || return 1

    # Run as root, Dovecot drops its login processes to dovenull, its internal ones to
    # dovecot, and the account's own (imap) to the uid and gid the passwd-file names,
    # never root: here nobody's, which must be able to reach and own the Maildir. Run as
    # anyone else, every process stays that user.
    local mail_uid mail_gid internal_user internal_group login_user
    if [ "$(id -u)" -eq 0 ]; then
        mail_uid=$(id -u nobody)
        mail_gid=$(id -g nobody)
        internal_user=dovecot internal_group=dovecot login_user=dovenull
        chmod 755 "$dir"
    else
        mail_uid=$(id -u)
        mail_gid=$(id -g)
        internal_user=$(id -un) internal_group=$(id -gn) login_user=$(id -un)
    fi
    mkdir -p "$dir/run" "$dir/state" "$dir/Maildir" "$dir/home"
    chown "$mail_uid:$mail_gid" "$dir/Maildir" "$dir/home"
    printf '%s:{PLAIN}%s:%s:%s::%s\n' "$user" "$password" "$mail_uid" "$mail_gid" \
        "$dir/home" > "$dir/passwd"

    local limit=
    if [ -n "$append_limit" ]; then
        # This Dovecot (2.3) enforces a largest message size through its quota plugin
        # (NO [LIMIT] to a larger APPEND; no storage quota is set) but does not announce
        # it: the capability is added by hand, as a server that implements it would send.
        limit="imap_capability = +APPENDLIMIT=$append_limit
mail_plugins = \$mail_plugins quota
plugin {
  quota = count:User quota
  quota_vsizes = yes
  quota_max_mail_size = $append_limit
}"
    fi

    if [ -n "$capability" ]; then limit="imap_capability = $capability"; fi

    cat > "$dir/dovecot.conf" << EOF
# Written by tests/upload/dovecot.sh for one test run.
instance_name = dorvane-test-$imap_port
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/dovecot.log
info_log_path = $dir/dovecot.log
default_internal_user = $internal_user
default_internal_group = $internal_group
default_login_user = $login_user
first_valid_uid = 1
first_valid_gid = 1
protocols = imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <$dir/cert.pem
ssl_key = <$dir/key.pem
auth_mechanisms = plain login
disable_plaintext_auth = no
mail_location = maildir:$dir/Maildir
mail_fsync = never
passdb {
  driver = passwd-file
  args = scheme=PLAIN $dir/passwd
}
userdb {
  driver = passwd-file
  args = $dir/passwd
}
# Without root no chroot is possible; with root it gains a test nothing.
service anvil {
  chroot =
}
service imap-login {
  chroot =
  inet_listener imap {
    address = 127.0.0.1
    port = $imap_port
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $imaps_port
    ssl = yes
  }
}
$limit
EOF

    printf -v "${prefix}IMAP_PORT" '%s' "$imap_port"
    printf -v "${prefix}IMAPS_PORT" '%s' "$imaps_port"
    printf -v "${prefix}DOVECOT_DIR" '%s' "$dir"
    export "${prefix}IMAP_PORT" "${prefix}IMAPS_PORT" "${prefix}DOVECOT_DIR"
    # Registered before the start, so that a start that half worked is stopped too.
    at_exit "stop_dovecot $prefix"
    _dovecot_start "$dir" "$imap_port" "$imaps_port"
}

_dovecot_start() {
    local dir=$1 imap_port=$2 imaps_port=$3
    if ! dovecot -c "$dir/dovecot.conf" >> "$dir/dovecot.log" 2>&1 ||
        ! _dovecot_wait_port "$imap_port" || ! _dovecot_wait_port "$imaps_port"; then
        echo "dovecot did not start; its log:" >&2
        cat "$dir/dovecot.log" >&2
        return 1
    fi
}

# The variables start_dovecot set for VAR_PREFIX, into dir, imap_port and imaps_port.
_dovecot_instance() {
    local name
    name=${1:-}DOVECOT_DIR; dir=${!name:-}
    name=${1:-}IMAP_PORT; imap_port=${!name:-}
    name=${1:-}IMAPS_PORT; imaps_port=${!name:-}
    [ -n "$dir" ] && [ -f "$dir/dovecot.conf" ]
}

stop_dovecot() {
    local dir imap_port imaps_port pid
    _dovecot_instance "${1:-}" || return 0
    pid=$(cat "$dir/run/master.pid" 2> /dev/null) || return 0
    # The master leads a session and process group of its own, which all its processes
    # share. Stopped alone, it leaves them serving the connections they have: the whole
    # group is stopped, so a client is cut off as in a server crash.
    kill -TERM -- "-$pid" 2> /dev/null || return 0
    for _ in $(seq 200); do
        kill -0 -- "-$pid" 2> /dev/null || break
        sleep 0.05
    done
    if kill -0 -- "-$pid" 2> /dev/null; then
        echo "dovecot (process group $pid) did not stop in 10 s: killed" >&2
        kill -KILL -- "-$pid" 2> /dev/null
    fi
    _dovecot_wait_port "$imap_port" closed
    _dovecot_wait_port "$imaps_port" closed
}

restart_dovecot() {
    local dir imap_port imaps_port
    _dovecot_instance "${1:-}" || { echo "restart_dovecot: no server ${1:-}" >&2; return 1; }
    stop_dovecot "${1:-}"
    _dovecot_start "$dir" "$imap_port" "$imaps_port"
}

dovecot_maildir() {
    local dir imap_port imaps_port
    _dovecot_instance "${1:-}" && echo "$dir/Maildir"
}
