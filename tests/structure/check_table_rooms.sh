#!/usr/bin/env bash
# Every SQL statement on `words`, `reviews`, `review_log` and `spelling_errors` lives in the
# storage room of its table under core/store/tables/. Outside the rooms no statement names those
# tables, apart from the few places listed in ALLOWED below. Inside the rooms a statement may read
# another room's table (a listing joins words and reviews), but only the table's own room writes
# it. String literals continued over several lines are joined before the search, so a statement
# split across lines is found too. Prints every statement out of place and fails when there is one.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"

# file|table|reason: statements that must name a table outside its room.
ALLOWED=(
  "core/store/validation.cpp|*|the schema that creates the tables and the checks of an image's tables"
  "core/store/store.cpp|*|the schema migrations, which rewrite tables as a whole"
  "core/library/dictionaries.cpp|words|the built-in dictionary database's own table, not the learner's"
)

cd "$ROOT"
faults=0
while IFS=$'\t' read -r file table kind text; do
  allowed=""
  if [[ "$file" != core/store/tables/* ]]; then
    for entry in "${ALLOWED[@]}"; do
      IFS='|' read -r afile atable _ <<<"$entry"
      if [[ "$file" == "$afile" && ("$atable" == "*" || "$atable" == "$table") ]]; then allowed=1; fi
    done
    # The dictionary's exception covers its own database only, never the learner's store.
    if [[ -n "$allowed" && "$file" == core/library/dictionaries.cpp && "$text" == *store.* ]]; then allowed=""; fi
  else
    room="$table"
    [[ "$table" == review_log ]] && room=reviews
    if [[ "$kind" == read || "$file" == "core/store/tables/$room.cpp" ]]; then allowed=1; fi
  fi
  if [[ -z "$allowed" ]]; then
    echo "statement on $table outside its room ($kind): $file: $text"
    faults=$((faults + 1))
  fi
done < <(find core -name '*.cpp' -o -name '*.h' | grep -v '^core/runtime/tools/' | sort | xargs perl -0777 -ne '
  my $text = $_;
  $text =~ s/"\s*"//g;  # "SELECT ... FROM " "words w", on one line or two, is one literal
  for my $line (split /\n/, $text) {
    while ($line =~ /\b(?:(DELETE\s+FROM|INSERT(?:\s+OR\s+[A-Z]+)?\s+INTO|REPLACE\s+INTO|UPDATE|ALTER\s+TABLE|DROP\s+TABLE|CREATE\s+TABLE(?:\s+IF\s+NOT\s+EXISTS)?)|FROM|JOIN)\s+(words|reviews|review_log|spelling_errors)\b/g) {
      my ($kind, $table) = (defined $1 ? "write" : "read", $2);
      (my $shown = $line) =~ s/^\s+//;
      print "$ARGV\t$table\t$kind\t" . substr($shown, 0, 160) . "\n";
    }
  }')
((faults == 0)) || { echo "$faults statement(s) outside their room"; exit 1; }
echo "every statement on words, reviews, review_log and spelling_errors is in its room"
