# Sourced by the scripts that run many programs a few at a time.
#
#   side_by_side <jobs> <results folder> <function> <item>...
#
# Calls "<function> <item>" for every item, at most <jobs> at once, each in
# the background. Each call leaves one or more lines in
# "<results folder>/<item>.result", beginning "<item>: FAILED" when the
# item failed. Then prints every item's result in the items' order and
# returns 1 when one failed or left no result.
side_by_side() {
  local jobs=$1 results=$2 run=$3 item failed=0
  shift 3
  for item in "$@"; do
    rm -f "$results/$item.result"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    "$run" "$item" &
  done
  wait
  for item in "$@"; do
    if [ -f "$results/$item.result" ]; then
      cat "$results/$item.result"
      grep -q "^$item: FAILED" "$results/$item.result" && failed=1
    else
      echo "$item: did not run"
      failed=1
    fi
  done
  return $failed
}
