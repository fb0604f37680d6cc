#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run starts a program in the caller's folder: names given to it are found
# there, and what it writes lands there, not in the source tree.
#   scripts_run_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
command -v convert >/dev/null || { echo "convert (ImageMagick) is missing"; exit 77; }
mkdir -p "$build_dir/test-tmp"
dir=$(mktemp -d "$build_dir/test-tmp/scripts-run.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
export XDG_CONFIG_HOME=$dir/config
convert -size 200x150 xc:gray -compress none BMP3:pic.bmp
printf 'a file to hide, line %04d\n' $(seq 1 120) > secret.txt
name=out-$$.bmp
VK_BUILD_DIR=$build_dir "$source_dir/scripts/run" veilkit info pic.bmp | grep -q .
VK_BUILD_DIR=$build_dir "$source_dir/scripts/run" veilkit hide pic.bmp secret.txt -o "$name" --no-encrypt
test -f "$name"
test ! -e "$source_dir/$name"
echo "scripts/run worked in $dir"
