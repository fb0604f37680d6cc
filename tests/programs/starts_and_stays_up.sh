#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a windowed program as a user does and checks that it is still running a few
# seconds later (a program that aborts at start-up fails here), then closes it.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$program" &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "$(basename "$program") ended at start-up with status $?" >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
