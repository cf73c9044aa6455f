#!/bin/sh
# Runs a window test under the X server xvfb-run started, with openbox framing
# its windows: the window manager is started and waited for (it announces
# itself on the root window) before the test runs.
openbox >/dev/null 2>&1 &
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
        echo "openbox did not start" >&2
        exit 1
    fi
    sleep 0.1
done
exec "$@"
