# What the script checks share, sourced after `set -euo pipefail`: a scratch folder, $work, removed on
# exit, and `fail`, which reports a failure and counts it in $failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { printf 'FAILED: %s\n' "$*" >&2; failures=$((failures + 1)); }
