#!/usr/bin/env bash
# End-to-end checks of the tool's host commands against the stand-in host:
# version, order, and send of a category's rows and of a search's rows, with
# the documents that arrive compared byte for byte.
# Usage: artikel_host_test.sh ARTIKEL ORVANTA_EXCHANGE
set -u
artikel=$1
service=$2
for program in "$artikel" "$service"; do
  [ -x "$program" ] || { echo "FAIL: $program is missing"; exit 1; }
done
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_DOCUMENTS_DIR XDG_CONFIG_HOME
mkdir -p "$HOME" "$TMPDIR"
cd "$work"
failures=0

check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    echo "  expected: $(printf '%q' "$2")"
    echo "  actual:   $(printf '%q' "$3")"
    failures=$((failures + 1))
  fi
}

start_service() {
  rm -f "$work/log"
  "$service" "$@" >"$work/log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    grep -q bereit "$work/log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: the stand-in did not start"
  exit 1
}
stop_service() {
  kill -TERM "$pid"
  wait "$pid"
  pid=
}

# --- without a host -----------------------------------------------------------
out=$("$artikel" version); rc=$?
check "version without a host" "Orvanta läuft nicht!" "$out"
check "version without a host fails" 1 "$rc"
check "order without a host is empty" $'InternalType3=0\nAddress=' "$("$artikel" order)"

printf 'Nr;Text;Preis;Einheit;Gruppe\r\n4711;Kabel "rot";12.5;m;Kabel\r\n4712;Rohr;3;Stk;Rohre\r\n4713;Kabel blau;0.5;m;Kabel\r\n' > ware.csv
"$artikel" --root R import Ware ware.csv --category Gruppe --number Nr --desc1 Text \
  --price Preis --unit Einheit --find Text --factor 2 >/dev/null
check "import for sending exits 0" 0 "$?"

out=$("$artikel" --root R send Ware --category Kabel); rc=$?
check "send without a host says so" "2 Artikel gesendet, Orvanta hat nicht geantwortet." "$out"
check "send without a host fails" 1 "$rc"

# --- with the stand-in --------------------------------------------------------
printf '{"Order":[{"InternalType":1,"Adress":[{"AdressSmart":"Firma\\u00ac\\r\\nWeg 1"}]}]}' > order.json
start_service --version "Orvanta,9.1" --order order.json --received received.txt
check "version" "Orvanta,9.1" "$("$artikel" version)"
check "order" $'InternalType3=0\nAddress=FirmaWeg 1' "$("$artikel" order)"
out=$("$artikel" --root R send Ware --category Kabel --rows 2,1); rc=$?
check "send reports the rows" "2 Artikel gesendet, Orvanta hat geantwortet." "$out"
check "send exits 0" 0 "$rc"
out=$("$artikel" --root R send Ware --query rohr); rc=$?
check "send of a search" "1 Artikel gesendet, Orvanta hat geantwortet." "$out"
stop_service
# Prices are multiplied by the factor 2 and written with two decimals; the
# rows go in the order given.
check "the documents that arrived" \
  '{"Order":[{"Parts":[{"Unit":"m","Quantity":"1","Description1":"Kabel blau","Number":"4713","LongText":"","Price":"1,00"},{"Unit":"m","Quantity":"1","Description1":"Kabel \"rot\"","Number":"4711","LongText":"","Price":"25,00"}],"Adress":[{}],"NettoPrices":true,"TaxImport":false,"UpdateParts":false,"AppendMode":true}],"Description":"TCSVRequest"}
{"Order":[{"Parts":[{"Unit":"Stk","Quantity":"1","Description1":"Rohr","Number":"4712","LongText":"","Price":"6,00"}],"Adress":[{}],"NettoPrices":true,"TaxImport":false,"UpdateParts":false,"AppendMode":true}],"Description":"TCSVRequest"}' \
  "$(cat received.txt)"

# InternalType 3: prices as they stand.
printf '{"Order":[{"InternalType":3}]}' > order.json
start_service --order order.json --received plain.txt
"$artikel" --root R send Ware --category Kabel --rows 1 >/dev/null
stop_service
case "$(cat plain.txt)" in
  *'"Price":"12,5"'*) ;;
  *) echo "FAIL: InternalType 3 sends the plain price: $(cat plain.txt)"; failures=$((failures + 1)) ;;
esac

# --- wrong usage ----------------------------------------------------------------
"$artikel" --root R send Ware >/dev/null 2>&1; check "send needs --category or --query" 2 "$?"
"$artikel" --root R send Ware --category Kabel --query x >/dev/null 2>&1
check "send takes only one of them" 2 "$?"
"$artikel" --root R send Ware --category Kabel --rows 0 >/dev/null 2>&1; check "rows count from 1" 2 "$?"
"$artikel" --root R send Ware --category Kabel --rows 9 >/dev/null 2>&1; check "a row past the view fails" 1 "$?"
"$artikel" --root R send Fehlt --category Kabel >/dev/null 2>&1; check "an unknown source fails" 1 "$?"
"$artikel" --root R send Ware --category Fehlt >/dev/null 2>&1; check "an unknown category fails" 1 "$?"
"$artikel" version extra >/dev/null 2>&1; check "version takes no arguments" 2 "$?"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
