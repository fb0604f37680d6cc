#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A windowed program ended by SIGQUIT writes no core file (it may hold a passphrase
# or a revealed file), even with core files allowed. Skips (77) where this system
# writes no core files at all.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$home" || exit 1
ulimit -c unlimited 2>/dev/null || { echo "core files cannot be allowed here"; exit 77; }
sh -c 'kill -QUIT $$' 2>/dev/null
if ! ls core* >/dev/null 2>&1; then
    echo "this system writes no core files into the working folder"
    exit 77
fi
rm -f core*
# Job control: a non-interactive shell would start the program with SIGQUIT ignored.
set -m
"$program" &
pid=$!
sleep 2
kill -QUIT "$pid"
wait "$pid" 2>/dev/null
if ls core* >/dev/null 2>&1; then
    echo "$(basename "$program") left a core file: $(ls core*)" >&2
    exit 1
fi
exit 0
