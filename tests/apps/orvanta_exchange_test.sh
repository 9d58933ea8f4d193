#!/usr/bin/env bash
# End-to-end checks of the stand-in host service: it publishes its name,
# answers the viewer's commands through the host pipe, records what arrives,
# survives malformed frames and stalled clients, and cleans up when it stops.
# Usage: orvanta_exchange_test.sh ORVANTA_EXCHANGE ORVANTA_CALL
set -u
service=$1
call=$2
for program in "$service" "$call"; do
  [ -x "$program" ] || { echo "FAIL: $program is missing"; exit 1; }
done
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
name_file="$TMPDIR/OVTempDir/ORV-EXCHANGELOCALSERVICE.TXT"
failures=0

fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    fail "$1"
    echo "  expected: $(printf '%q' "$2")"
    echo "  actual:   $(printf '%q' "$3")"
  fi
}

# start_service ARGS...: runs the service in the background, logging to
# $work/log, and waits (up to 10 s) until it has published its name.
start_service() {
  rm -f "$work/log"
  "$service" "$@" >"$work/log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$name_file" ] && grep -q bereit "$work/log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the service did not start: $*"
  cat "$work/log"
  return 1
}

# --- no service: the client fails at once ------------------------------------
"$call" read VERSION >/dev/null; check "no service: no answer" 1 "$?"

# --- defaults ---------------------------------------------------------------
start_service --received "$work/received.txt" || exit 1
check "the name file holds the default name" "4f7276616e746145786368616e67650d0a" \
  "$(od -An -tx1 "$name_file" | tr -d ' \n')"
[ -S "$TMPDIR/OVTempDir/pipe/OrvantaExchange" ] || fail "no socket at OVTempDir/pipe/OrvantaExchange"
check "the pipe folder is private" 700 "$(stat -c %a "$TMPDIR/OVTempDir/pipe")"

check "VERSION" "Orvanta,1.0" "$("$call" read VERSION)"
order=$("$call" read SIMPLEGETJSON)
case "$order" in
  '{"Order":[{"InternalType":1,'*'"Adress":[{"AdressSmart":"Musterbau GmbH¬\r\nHauptstraße 12¬\r\n12345 Musterstadt"}]}]}') ;;
  *) fail "the built-in order: $order" ;;
esac
check "an unknown command is answered empty" "" "$("$call" read FROBNICATE)"
"$call" read FROBNICATE >/dev/null; check "an unknown command is answered" 0 "$?"

"$call" write OUTDATA 11 '{"Order":[{"Parts":[{"Description1":"Größe 1/2 €"}]}]}'
check "OUTDATA is answered" 0 "$?"
"$call" write OUTDATA 11 '{"Order":[]}'
check "OUTDATA documents are recorded one per line as UTF-8" \
  '{"Order":[{"Parts":[{"Description1":"Größe 1/2 €"}]}]}
{"Order":[]}' "$(cat "$work/received.txt")"

# --- malformed frames and a stalled client do not stop it --------------------
"$call" raw "FF FF FF FF FF FF FF 7F"                          # ID length 2^63 - 1
"$call" raw "00 00 00 00 00 00 00 00  00 00 00 40 00 00 00 00" # data length 1 GiB
"$call" raw "00 00 00 00 00 00 00 00  FF FF FF FF FF FF FF FF" # negative data length
"$call" raw "00 00 00 00 00 00 00 00  0A 00 00 00 00 00 00 00  01 02" # closes early
"$call" raw "00 00 00 00"                                       # a cut length
# Well framed, but the values inside run past the data: read as absent.
"$call" raw "00 00 00 00 00 00 00 00  06 00 00 00 00 00 00 00  FF 00 00 00 43 00"
# A client that sends half a frame and then stalls, holding its connection
# until the fifo is closed.
mkfifo "$work/hold"
"$call" raw "00 00 00 00" hold <"$work/hold" >"$work/held" &
staller=$!
exec 3>"$work/hold"
for _ in $(seq 100); do [ -s "$work/held" ] && break; sleep 0.1; done
check "the stalling client got in first" "sent" "$(cat "$work/held")"
check "answers after malformed frames and while a client stalls" "Orvanta,1.0" "$("$call" read VERSION)"
exec 3>&-
wait "$staller"
# Served in order: once this is answered, everything before it is logged.
check "answers once the stalling client is gone" "Orvanta,1.0" "$("$call" read VERSION)"
check "each malformed frame is logged" 6 "$(grep -c 'fehlerhafte Anfrage' "$work/log")"
grep -q '(ohne COMMAND)' "$work/log" || fail "a request without COMMAND is not logged"

kill -TERM "$pid"; wait "$pid"; check "SIGTERM ends it normally" 0 "$?"
pid=
[ ! -e "$name_file" ] || fail "the name file is left after SIGTERM"
[ ! -e "$TMPDIR/OVTempDir/pipe/OrvantaExchange" ] || fail "the socket is left after SIGTERM"
"$call" read VERSION >/dev/null; check "stopped: no answer" 1 "$?"

# --- options ----------------------------------------------------------------
printf '\xef\xbb\xbf{"Order":[{"InternalType":3,"Adress":[{"AdressSmart":"Müller"}]}]}' >"$work/order.json"
start_service --service "Orvanta Zwei" --version "Orvanta,2.5 Beta" --order "$work/order.json" \
  --count 3 || exit 1
check "the name file holds the chosen name" "Orvanta Zwei" "$(head -n1 "$name_file" | tr -d '\r')"
check "--version" "Orvanta,2.5 Beta" "$("$call" read VERSION)"
check "--order (UTF-8, mark dropped)" '{"Order":[{"InternalType":3,"Adress":[{"AdressSmart":"Müller"}]}]}' \
  "$("$call" read SIMPLEGETJSON)"
"$call" write OUTDATA 11 "{}"; check "OUTDATA without --received is answered" 0 "$?"
wait "$pid"; check "--count 3 ends it after three requests" 0 "$?"
pid=
[ ! -e "$name_file" ] || fail "the name file is left after --count"
check "one log line per request" 3 "$(grep -c 'INDEX=' "$work/log")"
grep -q '^1 VERSION INDEX=-1 SYNC=ja' "$work/log" || fail "the VERSION request is not logged"
grep -q '^3 OUTDATA INDEX=11 SYNC=nein' "$work/log" || fail "the OUTDATA request is not logged"

# --- Ctrl+C, a second service on the same name, wrong usage -----------------
start_service || exit 1
"$service" >/dev/null 2>&1; check "a second service on the same name fails" 1 "$?"
check "the first still answers" "Orvanta,1.0" "$("$call" read VERSION)"
kill -INT "$pid"; wait "$pid"; check "SIGINT ends it normally" 0 "$?"
pid=
[ ! -e "$name_file" ] || fail "the name file is left after SIGINT"

"$service" --bogus >/dev/null 2>&1; check "unknown option is wrong usage" 2 "$?"
"$service" --count 0 >/dev/null 2>&1; check "--count 0 is wrong usage" 2 "$?"
"$service" --order >/dev/null 2>&1; check "an option without value is wrong usage" 2 "$?"
"$service" --order "$work/missing.json" >/dev/null 2>&1; check "a missing order file fails" 1 "$?"
"$service" --help | grep -q -- --received || fail "--help does not mention --received"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
