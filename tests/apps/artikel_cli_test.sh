#!/usr/bin/env bash
# End-to-end checks of the command-line tool: output, exit status and the
# bytes it leaves in the data root. Usage: artikel_cli_test.sh ARTIKEL
set -u
artikel=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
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

out=$("$artikel" --root R add " Preise: 2024/Q1 "); rc=$?
check "add prints the safe name" "Preise 2024Q1" "$out"
check "add exits 0" 0 "$rc"
check "list file holds the name ended by CR LF" "507265697365203230323451310d0a" "$(od -An -tx1 R/DeliveryList.txt | tr -d ' \n')"

check "first Katalog" "Katalog" "$("$artikel" --root R add Katalog)"
check "second Katalog before any import" "Katalog" "$("$artikel" --root R add Katalog)"
mkdir R/Katalog
check "third Katalog once the first has a folder" "Katalog[1]" "$("$artikel" --root R add Katalog)"

check "umlauts pass through as UTF-8" "Größe" "$("$artikel" --root R add "Größe")"
check "list file stores Windows-1252" "4772f6df650d0a" "$(tail -c 7 R/DeliveryList.txt | od -An -tx1 | tr -d ' \n')"
check "sources lists every entry" $'Preise 2024Q1\nKatalog\nKatalog\nKatalog[1]\nGröße' "$("$artikel" --root R sources)"

echo keep > "$work/keep.txt"
err=$("$artikel" --root R remove .. 2>&1 >/dev/null); rc=$?
check "remove .. fails" 1 "$rc"
[ -n "$err" ] || { echo "FAIL: remove .. gave no message"; failures=$((failures + 1)); }
check "remove .. deletes nothing" "keep" "$(cat "$work/keep.txt")"
[ -d R/Katalog ] || { echo "FAIL: remove .. deleted a source folder"; failures=$((failures + 1)); }

"$artikel" --root R remove katalog; rc=$?
check "remove exits 0" 0 "$rc"
[ ! -e R/Katalog ] || { echo "FAIL: the folder of Katalog is still there"; failures=$((failures + 1)); }
check "remove drops the first matching entry" $'Preise 2024Q1\nKatalog\nKatalog[1]\nGröße' "$("$artikel" --root R sources)"

"$artikel" --root R remove Unbekannt 2>/dev/null; check "removing an unknown source fails" 1 "$?"
"$artikel" --root R add " :/ " 2>/dev/null; check "an empty name fails" 1 "$?"

"$artikel" >/dev/null 2>&1; check "no command is wrong usage" 2 "$?"
"$artikel" --root R frobnicate >/dev/null 2>&1; check "unknown command is wrong usage" 2 "$?"
"$artikel" --root R add >/dev/null 2>&1; check "missing argument is wrong usage" 2 "$?"
"$artikel" --root >/dev/null 2>&1; check "--root without folder is wrong usage" 2 "$?"
"$artikel" --bogus sources >/dev/null 2>&1; check "unknown option is wrong usage" 2 "$?"
help=$("$artikel" --help); rc=$?
check "--help exits 0" 0 "$rc"
for cmd in sources add remove; do
  case "$help" in *"$cmd"*) ;; *) echo "FAIL: --help does not mention $cmd"; failures=$((failures + 1)) ;; esac
done

out=$("$artikel" add Haus); rc=$?
check "without --root the data root lies below ~/Documents" "Haus" "$out"
check "default data root list" $'Haus\r' "$(cat "$HOME/Documents/OV-ClientRoot/default/TCSVRequest.Root/DeliveryList.txt")"

# dump: a hand-built structure and record file, bytes as the export writes them.
printf '"Nr","1","20"\r\n"Text","1","100"\r\n' > csv.struct
printf 'TPF0\001\001\002\000\010\006\002A1\011\000\001\002\000\010\006\002B2\010\024\007\000\000\000Gr\303\266\303\237e\000\000' > main.file
check "dump prints the records as CSV" \
  '224e72222c2254657874220d0a224131222c22220d0a224232222c224772f6df65220d0a' \
  "$("$artikel" dump csv.struct main.file | od -An -tx1 | tr -d ' \n')"
head -c 30 main.file > damaged.file
out=$("$artikel" dump csv.struct damaged.file 2>err.txt); rc=$?
check "dump of a damaged file fails" 1 "$rc"
check "dump keeps the records read before the damage" $'"Nr","Text"\r\n"A1",""\r' "$out"
check "dump reports the reader's message" "artikel: SReadError" "$(cat err.txt)"
"$artikel" dump csv.struct fehlt.file 2>/dev/null; check "dump of a missing file fails" 1 "$?"
"$artikel" dump csv.struct >/dev/null 2>&1; check "dump needs two files" 2 "$?"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
