#!/usr/bin/env bash
# The batch recipe of the README and veskor-convert(1), run for real: an ssh server of the test's
# own on 127.0.0.1 (a port and keys made for it), GNU parallel sending files to it, the installed
# veskor-convert converting them there, the results coming back and matching a local run byte for
# byte; then veskor-convert as a filter over the same ssh.
# Usage: parallel_test.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"

sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || skip "no ssh server (openssh-server) to run the recipe against"
command -v parallel >/dev/null || fail "GNU parallel is missing (scripts/deps.sh installs it)"

install_into "$tmp/dest" /usr/local
bindir=$tmp/dest/usr/local/bin

# Keys, config and a port of the test's own; the remote side works in a home of its own.
ssh-keygen -q -t ed25519 -N '' -f "$tmp/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$tmp/user_key"
cp "$tmp/user_key.pub" "$tmp/authorized_keys"
mkdir -p "$tmp/remote-home"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$tmp/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $tmp/host_key
PidFile $tmp/sshd.pid
AuthorizedKeysFile $tmp/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 64
MaxSessions 64
SetEnv PATH=$bindir:/usr/bin:/bin HOME=$tmp/remote-home ASAN_OPTIONS=detect_leaks=0
# The remote side starts in its own home, as a user of that host would.
ForceCommand cd "\$HOME" && eval "\$SSH_ORIGINAL_COMMAND"
CONF
# sshd as root wants its privilege-separation directory, which the service would make.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
  mkdir -p -m 0755 /run/sshd
fi
"$sshd" -t -f "$tmp/sshd_config" 2>"$tmp/sshd.log" || skip "sshd refuses its config: $(cat "$tmp/sshd.log")"
"$sshd" -D -e -f "$tmp/sshd_config" 2>"$tmp/sshd.log" &
sshd_pid=$!
cleanup_steps+=("kill $sshd_pid 2>/dev/null")

echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$tmp/host_key.pub")" >"$tmp/known_hosts"
cat >"$tmp/ssh_config" <<CONF
Host veskor-test
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $tmp/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $tmp/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
CONF
ssh_cmd="ssh -F $tmp/ssh_config"
up=no
for _ in $(seq 1 50); do
  if $ssh_cmd veskor-test true 2>/dev/null; then
    up=yes
    break
  fi
  kill -0 "$sshd_pid" 2>/dev/null || break
  sleep 0.2
done
if [ $up = no ]; then
  kill -0 "$sshd_pid" 2>/dev/null || skip "the test's ssh server did not start: $(tail -n 3 "$tmp/sshd.log")"
  # A locked account (no password set) is refused by an sshd without PAM.
  skip "the test's ssh server refused $(id -un)'s key: $(tail -n 3 "$tmp/sshd.log")"
fi
[ "$($ssh_cmd veskor-test veskor-convert --version)" = "veskor-convert $VESKOR_VERSION" ] ||
  fail "the installed veskor-convert is not the one found over ssh"

# A few sources: DOS and Unix line breaks, a blank and a non-ASCII byte in names, a subdirectory.
make_sources() {
  mkdir -p "$1/sub"
  printf '<html><body>\r\n<h1>One</h1>\r\n<p>caf&eacute; &amp; more</p>\r\n</body></html>\r\n' >"$1/one.html"
  printf '<p>Unix\nlines</p>\n<ul><li>a<li>b</ul>\n' >"$1/two words.html"
  printf '<p>\xe9t\xe9 &#8364;</p>\r\n' >"$1/sub/caf$(printf '\xc3\xa9').html"
}
make_sources "$tmp/local"
make_sources "$tmp/spread"
make_sources "$tmp/spread0"
(cd "$tmp/local" && "$bindir/veskor-convert" --force one.html "two words.html" sub/*.html)

# The documented commands, with ssh pointed at the test's server; parallel keeps its own state
# in a home of the test's.
export RSYNC_OLD_ARGS=1 HOME=$tmp/local-home
mkdir -p "$HOME"
(cd "$tmp/spread" && parallel --ssh "$ssh_cmd" -S veskor-test --wd ... --transferfile {} \
  --return {.}.TXT --cleanup veskor-convert --force {} ::: one.html "two words.html" sub/*.html) \
  >"$tmp/parallel.log" 2>&1 || { cat "$tmp/parallel.log" >&2; fail "parallel -S"; }
(cd "$tmp/spread0" && find . -name '*.html' -print0 |
  parallel -0 --ssh "$ssh_cmd" -S veskor-test --wd ... --transferfile {} --return {.}.TXT \
    --cleanup veskor-convert --force {}) >"$tmp/parallel0.log" 2>&1 ||
  { cat "$tmp/parallel0.log" >&2; fail "parallel -0 -S"; }

# Hosts that share the file system get the names only: chunks of the NUL-separated list go to
# each host's veskor-convert through --files-from. The test's host is this machine, so it shares
# every path.
make_sources "$tmp/shared"
find "$tmp/shared" -name '*.html' -print0 |
  parallel -0 --pipe -N 2 --ssh "$ssh_cmd" -S veskor-test \
    veskor-convert -q --force -0 --files-from - >"$tmp/parallelpipe.log" 2>&1 ||
  { cat "$tmp/parallelpipe.log" >&2; fail "parallel -0 --pipe -S with --files-from"; }

for result in one.TXT "two words.TXT" "sub/caf$(printf '\xc3\xa9').TXT"; do
  [ -s "$tmp/local/$result" ] || fail "no local result $result"
  for run in spread spread0 shared; do
    [ -f "$tmp/$run/$result" ] || { cat "$tmp/parallel.log" "$tmp/parallel0.log" >&2; ls -R "$tmp/$run" >&2; fail "$run: $result did not come back"; }
    cmp "$tmp/local/$result" "$tmp/$run/$result" || fail "$run: $result differs from the local run"
  done
done
# Nothing is left behind on the remote side.
left=$(find "$tmp/remote-home" -name '*.html' -o -name '*.TXT' -o -path '*/.parallel/tmp/*')
[ -z "$left" ] || fail "left on the remote side: $left"

# As a filter: standard input to standard output over ssh.
$ssh_cmd veskor-test veskor-convert - <"$tmp/local/one.html" >"$tmp/filtered.TXT" ||
  fail "veskor-convert - over ssh"
cmp "$tmp/local/one.TXT" "$tmp/filtered.TXT" || fail "the filter's output differs"
echo "parallel test passed on port $port"
