#!/usr/bin/env bash
# Usage: check-game-includes.sh ROOT FOLDER...
# Fails, naming file:line, when game code under a FOLDER (relative to ROOT) includes a
# library it may reach only through platform/: SDL, SQLite, OpenGL (GL, GLES, EGL, epoxy),
# spdlog, nlohmann-json or Bullet. Those headers sit on the system path, where no include
# path can hide them.
set -u
root=${1:?source root}; shift
cd "$root" || exit 2
directive='^[[:space:]]*#[[:space:]]*(include|(el)?if.*__has_include)[[:space:]]*\(?[[:space:]]*[<"]'
library='(SDL2?/|SDL[_A-Za-z0-9]*\.h[>"]|sqlite3(ext)?\.h|GL/|GLES[0-9]*/|EGL/|KHR/|epoxy/|spdlog/|nlohmann/|bullet/|bt[A-Za-z0-9]*\.h[>"]|(BulletCollision|BulletDynamics|BulletSoftBody|LinearMath)/)'
found=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' "$directive$library" "$@")
rc=$?
if [ $rc -gt 1 ]; then echo "check-game-includes: cannot read ${*}" >&2; exit 2; fi
if [ -n "$found" ]; then
  while IFS= read -r hit; do
    where=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}; text=${rest#*:}
    echo "$where:$line: game code may include only platform/ and the standard library: ${text#"${text%%[![:space:]]*}"}" >&2
  done <<<"$found"
  exit 1
fi
exit 0
