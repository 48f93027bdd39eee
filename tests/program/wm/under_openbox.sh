#!/usr/bin/env bash
# Runs a test program on a display of its own whose windows openbox manages,
# as a user's desktop does (Xvfb alone runs no window manager). Exits 77 when
# a tool is missing.
#   under_openbox.sh PROGRAM [ARGS...]
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../../support/own_display.sh"
tnv_need_tools Xvfb openbox xdotool xprop
tnv_start_display

"$@"
