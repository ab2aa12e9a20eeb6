#!/usr/bin/env bash
# Every test ctest lists has a name a person can read and that stays the same from build to build:
# letters, digits and underscores between gtest's separators, nothing printed from a parameter's
# bytes or pointers ("24-byte object <01-00 ...>", "# GetParam() = ..."), and a parameterised case
# named by what it is rather than by its place in the table ("/3").
set -u
ctest=$1
build_dir=$2
listing=$("$ctest" -N --test-dir "$build_dir") || { echo "ctest -N failed"; exit 1; }
names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listing")
if grep -q '_NOT_BUILT' <<<"$names"; then
  echo "a test program is not built, so its tests are not listed"
  exit 1
fi
unreadable=$(grep -Ev '^([A-Za-z0-9_]+/)?[A-Za-z0-9_]+(\.[A-Za-z0-9_]+(/[A-Za-z0-9_]+)?)?$' <<<"$names")
if [ -n "$unreadable" ]; then
  echo "names with more than letters, digits and underscores:"
  echo "$unreadable"
  exit 1
fi
numbered=$(grep -E '/[0-9]+$' <<<"$names")
if [ -n "$numbered" ]; then
  echo "parameterised cases without a name generator:"
  echo "$numbered"
  exit 1
fi
echo "$(grep -c . <<<"$names") readable names"
