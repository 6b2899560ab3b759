#!/usr/bin/env bash
# manpage_test.sh SOURCE_DIR BIN_DIR: every long option a program's --help names is in its
# manual page, so that a page written apart from the help cannot fall behind it; and each page
# is made by pandoc into a page man reads, with its NAME section.
set -uo pipefail
source_dir=$1
bin_dir=$2
failures=0
for program in scrivet-render scrivet-register showlet; do
  page=$source_dir/docs/man/$program.1.md
  help=$("$bin_dir/$program" --help 2>&1)
  options=$(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u)
  [[ -n $options ]] || { echo "FAIL: $program --help names no option"; failures=$((failures + 1)); }
  for option in $options; do
    # The page writes an option's two dashes escaped: \-\-set-file.
    if ! grep -qE -- "\\\\-\\\\-${option#--}([^a-z-]|$)" "$page"; then
      echo "FAIL: $program --help names $option, which $page does not"
      failures=$((failures + 1))
    fi
  done
  if command -v pandoc >/dev/null; then
    rendered=$(pandoc --standalone --to man "$page" | MANWIDTH=80 man -l - 2>&1)
    if ! [[ $rendered =~ NAME[[:space:]]+$program[[:space:]]+-[[:space:]] ]]; then
      echo "FAIL: the page of $program does not render with its NAME section"
      failures=$((failures + 1))
    fi
  fi
done
((failures == 0)) || exit 1
echo "every option of the programs' help is in their manual pages"
