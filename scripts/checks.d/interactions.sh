#!/usr/bin/env bash
# End-to-end check of the Interactions Library's movies in the Flash player
# emulator (interactions_movies.py beside this script): the script
# compiler's checks (interact/tests/data/language.as, built into a movie by
# the build tool), the Quiz Builder driven by clicks and typing with a page
# that plays the add-in's side, the data it hands over played by Quiz, the
# other builders' data, clear messages for bad data and the thumbnail.
# Gets the build folder as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${1:?usage: interactions.sh <build dir>}
library="$build/tree/SmartObjects/Interactions Library"
tool="$build/interact/make_interactions_library"
[ -x "$tool" ] || { echo "interactions check: make_interactions_library not built in $build" >&2; exit 1; }
[ -f "$library/quizzes/Quiz.swf" ] || { echo "interactions check: no Interactions Library in $build/tree" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" --movie "$work/language.swf" "$source_dir/interact/tools/scripts/common.as" \
  "$source_dir/interact/tests/data/language.as"
python3 "$here/interactions_movies.py" --library "$library" --language "$work/language.swf" \
  --screenshots "$build/interactions-shots"
