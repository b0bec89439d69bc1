# Reads a file as the compiler preprocessed it (-E -fdirectives-only, which
# keeps each #define, without precompiled headers) and says whether the headers its target precompiles could be put
# in front of it without changing what it means: each is included, and
# before each is first entered nothing of ours comes, neither a macro
# defined or undefined nor a line of code, as either would be read after the
# header with it in front and before it without. Our files are those under
# SOURCE or BUILD but not under FRAMEWORK (the framework's copy in the build)
# nor system headers.
#
# usage: awk -v HEADERS="/juce_core/juce_core.h /gtest/gtest.h" -v SOURCE=... -v BUILD=... -v FRAMEWORK=...
#            -f precompiled-header-order.awk PREPROCESSED
# Prints one line for each fault, nothing when there is none.

function under(path, folder) { return folder != "" && index(path, folder "/") == 1 }

BEGIN {
    pending = split(HEADERS, wanted, " ")
    for (i = 1; i <= pending; ++i) left[wanted[i]] = 1
    file = ""
    ours = 0
    line = 0
    first = ""
}

# Once every header is entered, the rest is read only to the end (the
# compiler writing it must not be cut off).
pending == 0 { next }

# A line marker: # LINE "FILE" FLAGS (1 entering a file, 3 a system header).
/^# [0-9]+ "/ {
    line = $2 - 1
    file = $3
    gsub(/^"|"$/, "", file)
    system_header = 0
    entering = 0
    for (i = 4; i <= NF; ++i) {
        if ($i == 3) system_header = 1
        if ($i == 1) entering = 1
    }
    ours = !system_header && (under(file, SOURCE) || under(file, BUILD)) && !under(file, FRAMEWORK)
    in_comment = 0
    if (entering) {
        for (header in left) {
            if (length(file) >= length(header) && substr(file, length(file) - length(header) + 1) == header) {
                delete left[header]
                --pending
                if (first != "") print first " before <" substr(header, 2) "> is included"
            }
        }
    }
    next
}

{ ++line }

# The first thing of ours, kept until the headers still to come are entered.
# Directives are kept as they are written, comments too: what is left of a
# line without them is what the compiler reads. (A line that opens a comment
# within a literal is code of its own, so the first is found all the same.)
ours && first == "" {
    text = $0
    if (in_comment) {
        end = index(text, "*/")
        if (end == 0) next
        text = substr(text, end + 2)
        in_comment = 0
    }
    while ((block = index(text, "/*")) > 0) {
        line_comment = index(text, "//")
        if (line_comment > 0 && line_comment < block) break
        rest = substr(text, block + 2)
        end = index(rest, "*/")
        if (end == 0) {
            text = substr(text, 1, block - 1)
            in_comment = 1
            break
        }
        text = substr(text, 1, block - 1) " " substr(rest, end + 2)
    }
    if ((line_comment = index(text, "//")) > 0) text = substr(text, 1, line_comment - 1)
    if (text !~ /[^ \t]/) next
    if (match(text, /^[ \t]*#[ \t]*(define|undef)[ \t]+[A-Za-z_0-9]+/)) {
        split(substr(text, RSTART, RLENGTH), directive, /[ \t#]+/)
        first = file ":" line ": the macro " directive[3] " (#" directive[2] ")"
    } else {
        first = file ":" line ": code"
    }
}

END {
    for (header in left) print "<" substr(header, 2) "> is not included"
}
