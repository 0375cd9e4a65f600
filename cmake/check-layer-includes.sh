#!/usr/bin/env bash
# Usage: check-layer-includes.sh ROOT
# Fails, naming file:line, when a folder includes a layer above it: the engine side
# (platform/, engine/, vehicle/, tween/, services/) knows no game, content, program or tool;
# content/ knows no program or tool; tools/ knows no program.
set -u
root=${1:?source root}
cd "$root" || exit 2
status=0
# FOLDERS: the folders their includes must not name
rules=(
  "platform engine vehicle tween services: gameplay frontend ads props looks content app tools tests bench fuzz"
  "content: app tools tests bench fuzz"
  "tools: app tests bench fuzz"
)
for rule in "${rules[@]}"; do
  folders=""
  for f in ${rule%%:*}; do [ -d "$f" ] && folders+=" $f"; done
  [ -n "$folders" ] || continue
  above=${rule#*: }
  pattern="(${above// /|})/"
  # shellcheck disable=SC2086
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)" $folders)
  if [ -n "$hits" ]; then
    while IFS= read -r hit; do
      where=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}; text=${rest#*:}
      echo "$where:$line: includes a layer above its own: ${text#"${text%%[![:space:]]*}"}" >&2
    done <<<"$hits"
    status=1
  fi
done
exit $status
