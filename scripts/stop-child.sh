# Sourced by the scripts that start helper programs (the tests' displays,
# buses and programs). qzv_stop_child [-SIGNAL] PID...: sends SIGNAL (TERM
# when not given) to each PID that is a running child of this shell, and to
# nothing else: not to an empty or unset value, 0 or a negative number (the
# shell's whole group, or every process the user may signal), nor to a child
# that has ended, whose number may be another process's by now.
qzv_stop_child() {
  local signal=-TERM pid stat ppid
  if [[ ${1-} == -* ]]; then
    signal=$1
    shift
  fi
  for pid in "$@"; do
    [[ $pid =~ ^[1-9][0-9]{0,9}$ ]] || continue
    # read, not $(<…): under set -e a file that $(<…) cannot open ends the
    # whole script, || or not, and a child that has ended has no file.
    { read -r stat <"/proc/$pid/stat"; } 2>/dev/null || continue
    # The name in parentheses may hold spaces; the parent comes after the state.
    stat=${stat##*) }
    read -r _ ppid _ <<<"$stat"
    [[ $ppid == "$$" ]] || continue
    kill "$signal" "$pid" 2>/dev/null
  done
  return 0
}
