#!/bin/sh
# The output comparison finds what a change alters: it reports nothing for
# one binary against itself, and each kind of difference (a unit byte, a
# warning, the exit status, a file left behind, a mode, a unit written
# for records asked for by name) for a wrapper that makes it.
# Usage: same_output_test.sh SAME_OUTPUT TOVIMAR INPUT...
set -u
same_output=$1
tovimar=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# check NAME EXPECTED_EXIT EXPECTED_TEXT WRAPPER_BODY INPUT...: compares
# tovimar with a wrapper that runs it with the same arguments, then
# WRAPPER_BODY in the run's directory, over the inputs and a few generated
# headers.
check() {
  name=$1 expected=$2 text=$3 body=$4
  shift 4
  wrapper=$scratch/$name
  printf '#!/bin/sh\n"%s" "$@"; status=$?\n%s\nexit $status\n' "$tovimar" "$body" \
    >"$wrapper"
  chmod +x "$wrapper"
  out=$("$same_output" --generated 30 --cut 10 --jobs 4 "$tovimar" "$wrapper" "$@" 2>&1)
  code=$?
  if [ "$code" != "$expected" ] || ! printf '%s\n' "$out" | grep -q "$text"; then
    echo "$name: expected exit $expected and '$text', got exit $code:" >&2
    printf '%s\n' "$out" >&2
    failed=1
  fi
}

check same 0 ': 0 differ$' ':' "$@"
check unit 1 'cfgdef.pas differs at line [0-9]*: A' \
  '[ -f cfgdef.pas ] && printf x >> cfgdef.pas' "$@"
check warning 1 'standard error differs' \
  'grep -q "#if" cfgdef.h && echo "cfgdef.h:1: warning: extra" >&2' "$@"
check status 1 'status differs: A exit 0, B exit 3' 'exit 3' "$@"
check leftover 1 'the files left differs' ': > cfgdef.tmp' "$@"
check mode 1 'B "cfgdef.pas 0600"' '[ -f cfgdef.pas ] && chmod 600 cfgdef.pas' "$@"
# With -r: records found and one not defined, compared alike; a unit that
# differs only when records are asked for by name differs only then.
check same_records 0 ', [1-9][0-9]* of them not defined): 0 differ$' ':' --records "$@"
by_name='case " $* " in *" -r "*) [ -f cfgdef.pas ] && printf x >> cfgdef.pas;; esac'
check records 1 'run as: tovimar -r ' "$by_name" --records "$@"
check records_unasked 0 ': 0 differ$' "$by_name" "$@"
exit $failed
