# The README is the first page: short, the two commands within its first
# screen, how to play and what Cornavox does not do, and a link to each file
# of docs/. Every link between those pages reaches a file (and a heading, when
# it names one), and every path of the source tree they name stands, so a
# page never sends a reader to what was moved or removed.
#
# cmake -DSOURCE_DIR=... -P CheckDocs.cmake

cmake_minimum_required(VERSION 3.22)

set(most_lines 300)
set(screen_lines 40)
set(problems "")

function(count_lines text out)
    string(REGEX MATCHALL "\n" breaks "${text}")
    list(LENGTH breaks count)
    set(${out} ${count} PARENT_SCOPE)
endfunction()

# A heading's anchor as the repository's web pages make it: lower case,
# punctuation dropped, spaces as hyphens.
function(anchors_of text out)
    string(REPLACE ";" "," text "${text}")
    string(REGEX MATCHALL "(^|\n)#+ [^\n]*" headings "${text}")
    set(result "")
    foreach(heading IN LISTS headings)
        string(REGEX REPLACE "^\n?#+ " "" heading "${heading}")
        string(TOLOWER "${heading}" heading)
        string(REGEX REPLACE "[^a-z0-9 _-]" "" heading "${heading}")
        string(REPLACE " " "-" heading "${heading}")
        list(APPEND result "${heading}")
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${SOURCE_DIR}/README.md" readme)
count_lines("${readme}" readme_lines)
if(readme_lines GREATER most_lines)
    string(APPEND problems "README.md has ${readme_lines} lines, more than ${most_lines}\n")
endif()
foreach(command IN ITEMS scripts/run.sh scripts/test.sh)
    string(FIND "${readme}" "\n    ${command}\n" at)
    if(at EQUAL -1)
        string(APPEND problems "README.md does not give the command ${command} on a line of its own\n")
    else()
        string(SUBSTRING "${readme}" 0 ${at} before)
        count_lines("${before}" line)
        math(EXPR line "${line} + 2")
        if(line GREATER screen_lines)
            string(APPEND problems "README.md gives ${command} at line ${line}, past its first ${screen_lines}\n")
        endif()
    endif()
endforeach()
foreach(heading IN ITEMS "## How to play" "## What Cornavox does not do")
    string(FIND "${readme}" "\n${heading}\n" at)
    if(at EQUAL -1)
        string(APPEND problems "README.md has no heading \"${heading}\"\n")
    endif()
endforeach()

# CI runs the README's test command.
file(READ "${SOURCE_DIR}/.ci/run" ci)
if(NOT ci MATCHES "\nexec scripts/test.sh\n")
    string(APPEND problems ".ci/run does not run scripts/test.sh\n")
endif()

file(GLOB docs RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/docs/*.md")
list(LENGTH docs doc_count)
if(doc_count LESS 4)
    string(APPEND problems "docs/ holds ${doc_count} pages\n")
endif()
foreach(doc IN LISTS docs)
    string(FIND "${readme}" "](${doc})" at)
    if(at EQUAL -1)
        string(APPEND problems "README.md does not link ${doc}\n")
    endif()
endforeach()

set(links_checked 0)
set(paths_checked 0)
foreach(page IN ITEMS README.md ${docs})
    file(READ "${SOURCE_DIR}/${page}" text)
    get_filename_component(page_dir "${SOURCE_DIR}/${page}" DIRECTORY)

    # A list element holding an unmatched bracket would swallow the next, so
    # the bracket before a link's target is taken off first.
    string(REPLACE "](" "\n@link(" linked "${text}")
    string(REGEX MATCHALL "\n@link\\([^)\n]+\\)" links "${linked}")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\n@link\\((.*)\\)$" "\\1" link "${link}")
        if(link MATCHES "^[a-z]+:")
            continue()
        endif()
        string(REGEX REPLACE "#.*$" "" target "${link}")
        string(REGEX MATCH "#.*$" anchor "${link}")
        string(REPLACE "#" "" anchor "${anchor}")
        if(target STREQUAL "")
            set(target_file "${SOURCE_DIR}/${page}")
        else()
            get_filename_component(target_file "${page_dir}/${target}" ABSOLUTE)
        endif()
        math(EXPR links_checked "${links_checked} + 1")
        if(NOT EXISTS "${target_file}")
            string(APPEND problems "${page} links ${link}, which is not there\n")
        elseif(NOT anchor STREQUAL "")
            file(READ "${target_file}" target_text)
            anchors_of("${target_text}" target_anchors)
            if(NOT anchor IN_LIST target_anchors)
                string(APPEND problems "${page} links ${link}: no such heading\n")
            endif()
        endif()
    endforeach()

    # A path of the source tree written as code; one with a wildcard or a
    # placeholder stands for many and is left out.
    string(REGEX MATCHALL
        "`(app|base|bench|cmake|effects|engine|fuzz|midi|offline|params|platform|resources|screens|scripts|tests|tools|tunes|ui)/[^`*<> \n]+[` \n]"
        paths "${text}")
    foreach(path IN LISTS paths)
        string(REGEX REPLACE "^`(.*).$" "\\1" path "${path}")
        math(EXPR paths_checked "${paths_checked} + 1")
        if(NOT EXISTS "${SOURCE_DIR}/${path}")
            string(APPEND problems "${page} names ${path}, which is not in the source tree\n")
        endif()
    endforeach()
endforeach()
if(links_checked LESS doc_count OR paths_checked LESS 20)
    string(APPEND problems "only ${links_checked} links and ${paths_checked} paths found: the check reads the pages wrong\n")
endif()

if(NOT problems STREQUAL "")
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${links_checked} links and ${paths_checked} paths checked")
