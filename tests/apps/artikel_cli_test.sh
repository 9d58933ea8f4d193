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

# import, categories, show, export: a small supplier file written by hand.
printf 'Nr;Text;Gruppe;Preis\r\n1;Schraube;Befestigung;1,50\r\n2;D\303\274bel;Befestigung;0,10\r\n3;Kabel;Elektro/Kabel;12\r\n' > liste.csv
out=$("$artikel" --root I import Kat liste.csv --category Gruppe --find 'Nr,Text' --price Preis --longtext Text 2>err.txt); rc=$?
check "import exits 0" 0 "$rc"
check "import prints articles and categories" "3 Artikel in 2 Kategorien importiert" "$out"
check "import without unknown columns warns nothing" "" "$(cat err.txt)"
check "import adds the source" "Kat" "$("$artikel" --root I sources)"
check "import writes the setup as the field assignment does" \
  "$(printf 'FindCols="Nr","Text"\r\nDescriptionLong="Text"\r\nPriceFactor=1\r\nCategoryColName=Gruppe\r\nCategoryCol=2\r\nCategoryFromFirstWord=0\r\nPrice="Preis"\r\nOrgFileName=%s/liste.csv\r\n' "$(pwd -P)" | od -An -tx1)" \
  "$(od -An -tx1 I/Kat/setup.txt)"
check "import writes the structure" \
  "$(printf '"Nr","1","100"\r\n"Text","1","400"\r\n"Gruppe","1","100"\r\n"Preis","1","100"\r\n' | od -An -tx1)" \
  "$(od -An -tx1 I/Kat/csv.struct)"
check "categories in natural order" $'Befestigung\nElektro/Kabel' "$("$artikel" --root I categories kat)"
check "show prints a category as CSV in Windows-1252" \
  "$(printf '"Nr","Text","Gruppe","Preis"\r\n"1","Schraube","Befestigung","1,50"\r\n"2","D\374bel","Befestigung","0,10"\r\n' | od -An -tx1)" \
  "$("$artikel" --root I show Kat Befestigung | od -An -tx1)"
"$artikel" --root I export Kat alle.csv; rc=$?
check "export exits 0" 0 "$rc"
check "export writes every article grouped by category" \
  "$(printf '"Nr","Text","Gruppe","Preis"\r\n"1","Schraube","Befestigung","1,50"\r\n"2","D\374bel","Befestigung","0,10"\r\n"3","Kabel","Elektro/Kabel","12"\r\n' | od -An -tx1)" \
  "$(od -An -tx1 alle.csv)"
"$artikel" --root I show Kat Fehlt >/dev/null 2>&1; check "show of an unknown category fails" 1 "$?"
"$artikel" --root I categories Unbekannt >/dev/null 2>&1; check "categories of an unknown source fails" 1 "$?"

setup_before=$(od -An -tx1 I/Kat/setup.txt)
printf 'A;A[1];A\r\n1;2;3\r\n' > doppelt.csv
out=$("$artikel" --root I import Kat doppelt.csv 2>err.txt); rc=$?
check "a failing import exits 1" 1 "$rc"
check "a failing import prints the job's error" "artikel: Eine Komponente mit der Bezeichnung A[1] existiert bereits" "$(cat err.txt)"
check "a failing import keeps the categories" $'Befestigung\nElektro/Kabel' "$("$artikel" --root I categories Kat)"
check "a failing import restores the setup" "$setup_before" "$(od -An -tx1 I/Kat/setup.txt)"

{ printf 'Gruppe\r\n'; seq 0 10000 | sed 's/^/K/; s/$/\r/'; } > viele.csv
"$artikel" --root I import Kat viele.csv --category Gruppe 2>err.txt >/dev/null; rc=$?
check "too many categories exit 1" 1 "$rc"
check "the limit message is plain text" \
  $'artikel: Mehr als 10000 Kategorien, das ist zuviel.\nWiederholen Sie den Import, und weisen Sie anders zu.' "$(cat err.txt)"
check "the limit keeps the source" $'Befestigung\nElektro/Kabel' "$("$artikel" --root I categories Kat)"

out=$("$artikel" --root I import Neu liste.csv --price Fehlt --find 'Nr, Text' 2>err.txt); rc=$?
check "unknown columns do not stop the import" 0 "$rc"
check "unknown columns are warned about" \
  $'artikel: Warnung: Die Spalte "Fehlt" gibt es in der Datei nicht.\nartikel: Warnung: Die Spalte " Text" gibt es in der Datei nicht.' "$(cat err.txt)"
check "unknown columns are stored as given" 'Price="Fehlt"' "$(grep -a '^Price=' I/Neu/setup.txt | tr -d '\r')"
check "a source without category column has one category" "Ohne Zuordnung" "$("$artikel" --root I categories Neu)"
"$artikel" --root I import Kat fehlt.csv 2>/dev/null; check "importing a missing file fails" 1 "$?"
"$artikel" --root I import Kat >/dev/null 2>&1; check "import needs NAME and FILE" 2 "$?"
"$artikel" --root I import Kat liste.csv --bogus >/dev/null 2>&1; check "import refuses unknown options" 2 "$?"
"$artikel" --root I import Kat liste.csv --factor abc >/dev/null 2>&1; check "import refuses a factor that is no number" 2 "$?"

# suggest: the suggestion index of an imported source, in byte order of the
# Windows-1252 words, and the proposals for a typed prefix.
printf 'Nr;Text;Info\r\nK-1;Kabel NYM 3x1,5;Zusatz\r\nK-2;kabel \303\226se;Zusatz\r\nK-3;KABELSCHUH \303\204pfel;Zusatz\r\nD-1;D\303\274bel \303\211p\303\251e;Zusatz\r\n' > woerter.csv
"$artikel" --root S import Wort woerter.csv --find 'Nr,Text' >/dev/null; rc=$?
check "import for suggest exits 0" 0 "$rc"
out=$("$artikel" --root S suggest Wort); rc=$?
check "suggest exits 0" 0 "$rc"
check "suggest prints the distinct words of the search columns in byte order" \
  $'3x1\nD-1\nDübel\nK-1\nK-2\nK-3\nKABELSCHUH\nKabel\nNYM\nkabel\nÄpfel\nÉpée\nÖse' "$out"
history_file="S/Wort/Suggest/SuggestFind/470CC269-107B-7F49-3AB7-48D641EC53DB.SFH1.TXT"
check "suggest writes the history file in Windows-1252 with CR LF" \
  "$(printf '3x1\r\nD-1\r\nD\374bel\r\nK-1\r\nK-2\r\nK-3\r\nKABELSCHUH\r\nKabel\r\nNYM\r\nkabel\r\n\304pfel\r\n\311p\351e\r\n\326se\r\n' | od -An -tx1)" \
  "$(od -An -tx1 "$history_file")"
check "proposals for kab" $'KABELSCHUH\nKabel\nkabel' "$("$artikel" --root S suggest Wort kab)"
check "proposals for KAB" $'KABELSCHUH\nKabel\nkabel' "$("$artikel" --root S suggest Wort KAB)"
check "proposals for äp find Äpfel" "Äpfel" "$("$artikel" --root S suggest Wort äp)"
check "proposals for ép do not find Épée" "" "$("$artikel" --root S suggest Wort ép)"
check "proposals for k-" $'K-1\nK-2\nK-3' "$("$artikel" --root S suggest wort k-)"
printf 'Zuvor gesucht\r\n' >> "$history_file"
check "suggest clears the history before it builds the index" "" "$("$artikel" --root S suggest Wort zuvor)"
"$artikel" --root S import Ohne woerter.csv >/dev/null
out=$("$artikel" --root S suggest Ohne 2>err.txt); rc=$?
check "a source without search columns has no words" "" "$out"
check "a source without search columns is no failure" 0 "$rc"
[ -s err.txt ] || { echo "FAIL: suggest did not warn about missing search columns"; failures=$((failures + 1)); }
head -c -10 S/Wort/main/main.file > damaged.file && cp damaged.file S/Wort/main/main.file
out=$("$artikel" --root S suggest Wort 2>err.txt); rc=$?
check "suggest over a damaged record file fails" 1 "$rc"
check "a failed index leaves no words" "" "$out"
[ -s err.txt ] || { echo "FAIL: suggest over a damaged record file gave no message"; failures=$((failures + 1)); }
"$artikel" --root S suggest Fehlt >/dev/null 2>&1; check "suggest of an unknown source fails" 1 "$?"
"$artikel" --root S suggest >/dev/null 2>&1; check "suggest needs a NAME" 2 "$?"
"$artikel" --root S suggest Wort a b >/dev/null 2>&1; check "suggest takes at most a PREFIX" 2 "$?"

# search: the search box's word search over an imported source, printed as
# CSV in the export format (Windows-1252, lines ended by CR LF), records in
# the order of the result (main.file holds them grouped by category).
printf 'Nr;Text;Gruppe\r\nA1;Kabel NYM 3x1,5;Elektro\r\nA2;Schlauch rot;Sanit\303\244r\r\nA3;\303\226lfilter;KFZ\r\nA4;Kabelbinder \303\226L;Elektro\r\n' > suche.csv
"$artikel" --root Q import Suche suche.csv --category Gruppe --find 'Nr,Text' >/dev/null; rc=$?
check "import for search exits 0" 0 "$rc"
nrs() { cut -d, -f1 | tr -d '"\r' | tr '\n' ' '; }
out=$("$artikel" --root Q search Suche kabel | od -An -tx1 | tr -d ' \n'); rc=${PIPESTATUS[0]}
check "search exits 0" 0 "$rc"
check "search prints the export's bytes" \
  "$(printf '"Nr","Text","Gruppe"\r\n"A1","Kabel NYM 3x1,5","Elektro"\r\n"A4","Kabelbinder \326L","Elektro"\r\n' | od -An -tx1 | tr -d ' \n')" "$out"
check "umlauts match in either case" "Nr A4 A3 " "$("$artikel" --root Q search Suche öl | nrs)"
check "all words must occur" "Nr A1 " "$("$artikel" --root Q search Suche 'kabel 3x1,5' | nrs)"
check "any-word mode lists one word's hits after the other" "Nr A1 A4 A2 " \
  "$("$artikel" --root Q search Suche 'alles: schlauch kabel' | nrs)"
check "a column outside the search columns is not searched" "Nr " "$("$artikel" --root Q search Suche elektro | nrs)"
check "a query of separators finds nothing" "Nr " "$("$artikel" --root Q search Suche ',,,' | nrs)"
"$artikel" --root Q search Fehlt kabel >/dev/null 2>&1; check "search of an unknown source fails" 1 "$?"
"$artikel" --root Q search Suche >/dev/null 2>&1; check "search needs NAME and QUERY" 2 "$?"

# convert: a DATANORM file becomes the CSV in the temporary folder; other
# files are imported as they are.
printf 'V;040;x\r\nA;N;1;00;Kabel;rot;1;2;m;12345\r\n' > ware.001
out=$("$artikel" convert ware.001); rc=$?
check "convert exits 0" 0 "$rc"
check "convert prints the converted file" "$TMPDIR/OVTempDir/ConvertDataNorm.csv" "$out"
check "convert writes the DATANORM CSV" \
  "$(printf 'Artikelnummer;Text;Preis;Preis_Ohne_Preiseinheit;Einheit;Langtext;Code;Preiseinheit;Verpackungseinheit;WGR;Warengruppe;Einkaufspreis\r\n"1";"Kabel rot";"1,2345";"123,45";"m";"";"";"100";"";"";"";""\r\n' | od -An -tx1 | tr -d ' \n')" \
  "$(od -An -tx1 "$out" | tr -d ' \n')"
check "convert keeps a CSV file" "preise.csv" "$("$artikel" convert preise.csv)"
err=$("$artikel" convert fehlt.xlsx 2>&1 >/dev/null); rc=$?
check "convert fails on a missing workbook" 1 "$rc"
[ -n "$err" ] || { echo "FAIL: a missing workbook gave no message"; failures=$((failures + 1)); }
printf 'PK\003\004kaputt' > kaputt.ods
"$artikel" convert kaputt.ods >/dev/null 2>&1; check "convert fails on a damaged workbook" 1 "$?"

# import converts first and keeps the original file in the setup.
"$artikel" --root D import Ware ware.001 --category WGR --number Artikelnummer >/dev/null; rc=$?
check "import of a DATANORM file exits 0" 0 "$rc"
check "the setup names the DATANORM file" "OrgFileName=$work/ware.001" \
  "$(grep -a OrgFileName D/Ware/setup.txt | tr -d '\r')"
"$artikel" --root D import Ware2 kaputt.ods >/dev/null 2>&1; check "import of a damaged workbook fails" 1 "$?"
check "a failed conversion adds no source" "Ware" "$("$artikel" --root D sources)"
"$artikel" convert >/dev/null 2>&1; check "convert needs a FILE" 2 "$?"

# tree: the category tree as the main window opens it; category nodes show
# their file name relative to the category folder after a TAB.
printf 'Nr;Gruppe\r\n1;Kabel 2\r\n2;Kabel 10\r\n3;\303\226l\r\n4;Zubeh\303\266r/Klein\r\n' > baum.csv
"$artikel" --root T import Baum baum.csv --category Gruppe >/dev/null; rc=$?
check "import for tree exits 0" 0 "$rc"
out=$("$artikel" --root T tree baum); rc=$?
check "tree exits 0" 0 "$rc"
check "a new source shows the automatic view, digit runs of paths compared as text" \
  $'K..\n  Kabel 10\tKabel 10.file\n  Kabel 2\tKabel 2.file\nÖ..\n  Öl\tÖl.file\nZ..\n  Zubehör/Klein\tZubehör/Klein.file' "$out"
check "the tree file begins with its magic and three top-level nodes" \
  "45205600540002002000462003000000" "$(head -c 16 T/Baum/tree_v1_Gruppe_0.tree | od -An -tx1 | tr -d ' \n')"
printf '5;Abzweig\r\n' >> baum.csv
"$artikel" --root T import Baum baum.csv --category Gruppe >/dev/null
check "a category of a new import comes last, the groups stay" \
  $'K..\n  Kabel 10\tKabel 10.file\n  Kabel 2\tKabel 2.file\nÖ..\n  Öl\tÖl.file\nZ..\n  Zubehör/Klein\tZubehör/Klein.file\nAbzweig\tAbzweig.file' \
  "$("$artikel" --root T tree Baum)"
check "the category with a slash is not added again" "8" "$("$artikel" --root T tree Baum | wc -l | tr -d ' ')"
check "--construct builds the automatic view again" \
  $'A..\n  Abzweig\tAbzweig.file\nK..' "$("$artikel" --root T tree Baum --construct | head -n 3)"
printf 'kaputt' > T/Baum/tree_v1_Gruppe_0.tree
out=$("$artikel" --root T tree Baum 2>err.txt); rc=$?
check "an unreadable tree file fails" 1 "$rc"
check "an unreadable tree file gives the window's message" \
  $'artikel: Kategorien für "Baum" können nicht gefüllt werden.\nWiederholen Sie den Import.\nartikel: Die Baumdatei ist zu kurz.' "$(cat err.txt)"
"$artikel" --root T tree Fehlt >/dev/null 2>&1; check "tree of an unknown source fails" 1 "$?"
"$artikel" --root T tree >/dev/null 2>&1; check "tree needs a NAME" 2 "$?"
"$artikel" --root T tree Baum --bogus >/dev/null 2>&1; check "tree refuses unknown options" 2 "$?"
case "$help" in *tree*) ;; *) echo "FAIL: --help does not mention tree"; failures=$((failures + 1)) ;; esac

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
