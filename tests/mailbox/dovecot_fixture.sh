#!/usr/bin/env bash
# Starts or stops the loopback mail server of the mailbox tests.
#   dovecot_fixture.sh start DIR   fresh DIR with a test CA, a server certificate, users, an empty mail
#                                  folder and POP3, POP3S, IMAP and IMAPS listeners on free ports;
#                                  DIR/fixture.env tells the tests where everything is.
#   dovecot_fixture.sh stop DIR    stops the server started in DIR.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder}

stop_dovecot() {
  if [ -f "$dir/dovecot.pid" ]; then
    pid=$(cat "$dir/dovecot.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    rm -f "$dir/dovecot.pid"
  fi
}

stop_server() {
  stop_dovecot
  if [ -f "$dir/mailroot" ]; then
    rm -rf "$(cat "$dir/mailroot")"
    rm -f "$dir/mailroot"
  fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Whether the server on the port is the one started here: its greeting carries this run's token.
# Something else may listen on a port picked at random, and a busy machine starts the server slowly,
# so neither an answer nor its absence within a moment tells.
greets_plain() {
  (
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    IFS= read -r -t 30 line <&3 || exit 1
    [[ $line == *"$token"* ]]
  ) 2>/dev/null
}

# greets_tls PORT LOGOUT: the server closes after the logout command, which ends openssl.
greets_tls() {
  local out
  out=$(printf '%s\r\n' "$2" | timeout 30 openssl s_client -connect "127.0.0.1:$1" -CAfile "$dir/ca.pem" \
    -verify_return_error -quiet 2>/dev/null) || true
  [[ $out == *"$token"* ]]
}

free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    if ! port_in_use "$p"; then echo "$p"; return; fi
  done
}

if [ "$action" = stop ]; then
  stop_server
  exit 0
fi

dovecot_bin=$(command -v dovecot || echo /usr/sbin/dovecot)
[ -x "$dovecot_bin" ] || { echo "dovecot is not installed (scripts/deps.sh installs it)" >&2; exit 1; }

stop_server
rm -rf "$dir"
mkdir -p "$dir/state"
# Mail and sockets live in a temporary folder and go with the server: as root, the server's processes
# read mail and reach its sockets as nobody, who may not reach into the build tree (a checkout under
# /root); for everyone, a socket's path stays short however deep the build tree lies.
root=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-dovecot.XXXXXX")
# A socket's path holds 107 bytes, and the server's longest (token-login/imap-urlauth) lies 29 bytes
# below its root, with room kept here for a longer one: where the temporary folder lies too deep for
# that, the root is a folder of its own in the system's.
socket_room=40
if [ $(( ${#root} + socket_room )) -gt 107 ]; then
  rmdir "$root"
  root=$(mktemp -d /tmp/qv-dovecot.XXXXXX) || {
    echo "\$TMPDIR ($TMPDIR) lies too deep for the server's sockets, and /tmp takes no folder" >&2
    exit 1
  }
fi
chmod 0755 "$root"
echo "$root" > "$dir/mailroot"
mail=$root/mail
run=$root/run
mkdir -p "$mail" "$run"
chmod 0777 "$mail"

# A test CA and a server certificate it signed, for localhost and 127.0.0.1.
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Quorvane Test CA" \
  -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
  -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' > "$dir/server.ext"
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
  -days 3650 -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
# A certificate from the same CA for another host name: trusted chain, wrong name.
openssl req -newkey rsa:2048 -nodes -subj "/CN=other.example" \
  -keyout "$dir/other.key" -out "$dir/other.csr" 2>/dev/null
printf 'subjectAltName=DNS:other.example\nbasicConstraints=CA:FALSE\n' > "$dir/other.ext"
openssl x509 -req -in "$dir/other.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
  -days 3650 -extfile "$dir/other.ext" -out "$dir/other.pem" 2>/dev/null

# Users user01 .. user99 with the password "pw-" + name, and a few with awkward passwords. user20's
# POP3 names are its UIDs alone, as some servers are set up: a rebuilt index gives old names to other
# messages.
: > "$dir/users"
for i in $(seq -w 1 99); do
  extra=
  [ "$i" = 20 ] && extra='userdb_pop3_uidl_format=%%08Xu'
  echo "user$i:{PLAIN}pw-user$i::::$mail/user$i::$extra" >> "$dir/users"
done
echo "spaced:{PLAIN}a b\"c\\d::::$mail/spaced::" >> "$dir/users"
chmod 0644 "$dir/users"

chroot=
if [ "$(id -u)" -eq 0 ]; then
  # dovecot refuses root for logins and mail.
  users="default_login_user = nobody
default_internal_user = root
mail_uid = nobody
mail_gid = nogroup"
else
  # Everything runs as this user, who may give its internal sockets to no other group and may not
  # chroot the login processes.
  users="default_login_user = $(id -un)
default_internal_user = $(id -un)
default_internal_group = $(id -gn)"
  chroot="chroot ="
fi

# This run's server says so in its greeting.
token=quorvane-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')

for attempt in 1 2 3 4 5; do
  pop3=$(free_port); pop3s=$(free_port); imap=$(free_port); imaps=$(free_port)
  if [ "$(printf '%s\n' "$pop3" "$pop3s" "$imap" "$imaps" | sort -u | wc -l)" -ne 4 ]; then continue; fi
  cat > "$dir/dovecot.conf" <<CONF
protocols = pop3 imap
listen = 127.0.0.1
base_dir = $run
state_dir = $dir/state
log_path = $dir/dovecot.log
ssl = yes
ssl_cert = <$dir/server.pem
ssl_key = <$dir/server.key
disable_plaintext_auth = no
auth_mechanisms = plain login apop
auth_failure_delay = 0
mail_location = maildir:$mail/%u/Maildir
mail_max_userip_connections = 100
login_greeting = Test server $token ready.
$users
passdb {
  driver = passwd-file
  args = $dir/users
}
userdb {
  driver = passwd-file
  args = $dir/users
}
# Failed logins of the tests earn no growing penalty.
service anvil {
  $chroot
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service pop3-login {
  $chroot
  inet_listener pop3 {
    port = $pop3
  }
  inet_listener pop3s {
    port = $pop3s
    ssl = yes
  }
}
service imap-login {
  $chroot
  inet_listener imap {
    port = $imap
  }
  inet_listener imaps {
    port = $imaps
    ssl = yes
  }
}
CONF
  setsid "$dovecot_bin" -F -c "$dir/dovecot.conf" </dev/null >>"$dir/dovecot.out" 2>&1 &
  echo $! > "$dir/dovecot.pid"
  # A port another program took meanwhile makes the server end at once; a busy machine only makes it
  # slow to listen, so the wait for it is long.
  up=no
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ] && kill -0 "$(cat "$dir/dovecot.pid")" 2>/dev/null; do
    if port_in_use "$pop3" && port_in_use "$pop3s" && port_in_use "$imap" && port_in_use "$imaps"; then
      up=yes; break
    fi
    sleep 0.05
  done
  if [ $up = yes ]; then
    if ! greets_plain "$pop3" || ! greets_plain "$imap" || ! greets_tls "$pop3s" QUIT \
      || ! greets_tls "$imaps" "a LOGOUT"; then
      echo "attempt $attempt: a server other than the one started answers on $pop3, $pop3s, $imap or $imaps" >&2
      up=no
    fi
  fi
  if [ $up = yes ]; then
    cat > "$dir/fixture.env" <<ENV
pop3=$pop3
pop3s=$pop3s
imap=$imap
imaps=$imaps
ca=$dir/ca.pem
othercert=$dir/other.pem
otherkey=$dir/other.key
mail=$mail
greeting=$token
ENV
    exit 0
  fi
  stop_dovecot
done
echo "dovecot did not start; see $dir/dovecot.log and $dir/dovecot.out" >&2
cat "$dir/dovecot.out" "$dir/dovecot.log" >&2 2>/dev/null || true
stop_server
exit 1
