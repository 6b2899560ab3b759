#!/usr/bin/env bash
# completion_test.sh COMPLETION SCRIVET_RENDER_DIR: sources the bash completion of scrivet-render
# the way bash-completion loads it, asks it to complete command lines split as bash splits them,
# and checks what it offers. The control must be registered in $SCRIVET_REGISTRY.
set -uo pipefail
completion=$1
export PATH="$2:$PATH"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir pictures
touch one.png two.svg notes.txt jobs.jsonl

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck disable=SC1090
source "$completion" || exit 1

# compopt works only inside a completion bash itself runs; here it is left out.
compopt() { :; }

failures=0
# expect WORDBREAKS LINE -- WANTED...: completes LINE (its last word the one being completed;
# "" for an empty one) with COMP_WORDBREAKS set to WORDBREAKS, and wants exactly WANTED, sorted.
expect() {
    local breaks=$1 line=$2
    shift 3
    local -a words
    # Split as readline does: at blanks, and at every "=" when "=" is a word break.
    if [[ $breaks == *=* ]]; then
        read -r -a words <<<"${line//=/ = }"
    else
        read -r -a words <<<"$line"
    fi
    [[ $line == *" " || $line == *= ]] && words+=("")
    COMP_WORDBREAKS=$breaks
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMPREPLY=()
    _scrivet_render scrivet-render "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    local got wanted
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
    wanted=$(printf '%s\n' "$@" | sort | paste -sd' ')
    if [[ $got != "$wanted" ]]; then
        echo "FAIL [$line] (breaks '${breaks//$'\n'/\\n}'): got [$got], wanted [$wanted]"
        failures=$((failures + 1))
    fi
}

default=$' \t\n"\'><=;|&(:'
no_equals=$' \t\n"\'><;|&(:'
# Options, from the program's own help.
expect "$default" "scrivet-render --re" -- --repeat
expect "$default" "scrivet-render -s Caption=x --ou" -- --out
# Property names, from the registered control, with "=" to go on with the value after --set.
expect "$default" "scrivet-render --set B" -- BorderStyle= BackColor=
expect "$default" "scrivet-render --set Dr" -- DrawX= DrawY=
expect "$default" "scrivet-render -g W" -- WrapText
expect "$default" "scrivet-render --set-file Ca" -- Caption=
# Values by name: booleans and the enumeration's names, the value alone where "=" breaks words.
expect "$default" "scrivet-render --set BorderStyle=" -- None Fixed_Single
expect "$default" "scrivet-render --set borderstyle=F" -- Fixed_Single
expect "$no_equals" "scrivet-render --set WrapText=t" -- WrapText=true
expect "$default" "scrivet-render --set Caption=" --
# File names: pictures by their formats for --out, any file for the others.
expect "$default" "scrivet-render --out " -- one.png two.svg pictures
expect "$default" "scrivet-render --out=" -- one.png two.svg pictures
expect "$default" "scrivet-render --batch j" -- jobs.jsonl
expect "$default" "scrivet-render --set Picture=o" -- one.png
expect "$default" "scrivet-render --set-file Caption=n" -- notes.txt
expect "$default" "scrivet-render --format p" -- png pdf
# Nothing to offer for a number.
expect "$default" "scrivet-render --scale " --
expect "$default" "scrivet-render --batch jobs.jsonl --jobs " --

if ((failures)); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "every completion as wanted"
