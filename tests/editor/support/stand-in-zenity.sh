#!/bin/sh
# The desktop's file chooser as the editor tests meet it: copied into the build folder as
# "zenity" and put first on the test process's PATH (FileChooserTestHelpers.h), so that JUCE's
# file chooser starts it as it starts zenity. It answers at once, as zenity does once a user has
# chosen, from what the test left in the folder BRIMVATTER_CHOOSER_ANSWERS names:
#   hold      present: stays open until it is killed, as a chooser nobody has answered yet;
#   answer    present: prints its text (the chosen path) and exits 0;
#   neither:  prints nothing and exits 1, as zenity does when its chooser is cancelled.
# Each call first leaves its arguments there, one to a line, in call-PID.
set -u
answers=${BRIMVATTER_CHOOSER_ANSWERS:?the test names the folder of its answers}

if [ "${1:-}" = --version ]; then
    echo 3.44.0
    exit 0
fi

# Written whole under another name, then renamed: the test reads a call only once it is complete.
printf '%s\n' "$@" > "$answers/.call-$$"
mv "$answers/.call-$$" "$answers/call-$$"

if [ -e "$answers/hold" ]; then
    exec sleep 600
fi
if [ -f "$answers/answer" ]; then
    cat "$answers/answer"
    exit 0
fi
exit 1
