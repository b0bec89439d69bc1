# Reads a file as the compiler preprocessed it (-E -dD, without precompiled
# headers) and says whether the headers its target precompiles could be put
# in front of it without changing what it means: each is included, and
# before each is first entered nothing of ours comes, neither a macro
# defined or undefined nor a line of code, as either would be read after the
# header with it in front and before it without.
#
# The compiler has read the lines: its output holds no comment, each
# #define, #undef and #pragma on a line of its own where it was met, the
# other directives gone (a blank line in their place), and everything else
# as the code it makes. So any line that is not blank is something.
#
# Ours is everything but the compiler's own definitions (<built-in>, the
# command line, which come first with the header in front as well), system
# headers (the standard's and the system's libraries', whose order is left
# free) and the framework's headers, under FRAMEWORK: a header found in
# another folder of the include path is read as ours, as it may set what
# the framework tests.
#
# usage: awk -v HEADERS="/juce_core/juce_core.h /gtest/gtest.h" -v FRAMEWORK=... -f precompiled-header-order.awk PREPROCESSED
# Prints one line for each fault, nothing when there is none (then the
# preprocessed text may have been left unread from the last header on).

function under(path, folder) { return folder != "" && index(path, folder "/") == 1 }

BEGIN {
    pending = split(HEADERS, wanted, " ")
    for (i = 1; i <= pending; ++i) left[wanted[i]] = 1
    file = ""
    ours = 0
    line = 0
    first = ""
}

# A line marker: # LINE "FILE" FLAGS (1 entering a file, 3 a system header).
/^# [0-9]+ "/ {
    line = $2 - 1
    file = substr($0, index($0, "\"") + 1)
    match(file, /"( [0-9]+)*$/)
    count = split(substr(file, RSTART + 1), flags, " ")
    file = substr(file, 1, RSTART - 1)
    system_header = 0
    entering = 0
    for (i = 1; i <= count; ++i) {
        if (flags[i] == 3) system_header = 1
        if (flags[i] == 1) entering = 1
    }
    ours = !system_header && file !~ /^</ && !under(file, FRAMEWORK)
    if (entering) {
        for (header in left) {
            if (length(file) >= length(header) && substr(file, length(file) - length(header) + 1) == header) {
                delete left[header]
                --pending
                if (first != "") print first " before <" substr(header, 2) "> is included"
            }
        }
        # Once every header is entered, nothing that follows matters: the
        # reading stops there, and with it the compiler, whose writing
        # then fails.
        if (pending == 0) exit
    }
    next
}

{ ++line }

# The first thing of ours, kept until the headers still to come are entered.
ours && first == "" && /[^ \t]/ {
    if (match($0, /^#(define|undef) [A-Za-z_0-9]+/)) {
        split(substr($0, 2, RLENGTH - 1), directive, " ")
        first = file ":" line ": the macro " directive[2] " (#" directive[1] ")"
    } else {
        first = file ":" line ": code"
    }
}

END {
    for (header in left) print "<" substr(header, 2) "> is not included"
}
