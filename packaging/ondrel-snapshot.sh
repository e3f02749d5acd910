#!/bin/sh
# ondrel-snapshot finds the window's pictures in the Resources folder beside its own program, which
# it learns from the path it was started by; a command found through PATH would not tell it. So the
# program lives with its pictures and is started here by its full path.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/ondrel-zivirovudo-effects/ondrel-snapshot" "$@"
