# Every message of the table is raised somewhere in the program: a message
# no code raises is a translation kept for nothing, or one whose raise site
# was lost. The builders' names come from the table's build
# (generated-messages/builders.txt); each must be called (Messages::name) in
# the program's own sources, tests aside. Only code counts: a name in a
# comment, or inside a string or character literal, raises nothing.
#
# cmake -DBUILDERS=.../builders.txt -DSOURCE_DIR=... [-DLEAST=100] -P CheckMessagesUsed.cmake
# (LEAST: the fewest builders the list may name, lest a wrong list pass.)

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED LEAST)
    set(LEAST 100)
endif()
file(STRINGS "${BUILDERS}" builders)
list(LENGTH builders count)
if(count LESS LEAST)
    message(FATAL_ERROR "${BUILDERS} names ${count} builders: not the table's")
endif()

# The source read as tokens, each match taken at the leftmost place it can
# start and, where several can, the first of these that fits: so a comment
# or a literal swallows whatever it holds, and the name before :: is only
# ever Messages when it is a word of its own. A raw string's opener is a token
# of its own: its end depends on its delimiter, which a pattern of CMake's
# cannot repeat, so it is cut out apart.
set(newline "\n")
set(line_comment "//[^${newline}]*")
set(block_comment [[/\*[^*]*\*+([^/*][^*]*\*+)*/]])
set(raw_opener [[(u8|u|U|L)?R"[^ ()\\"]*\(]])
set(string_literal "\"[^\"\\\\${newline}]*(\\\\.[^\"\\\\${newline}]*)*\"")
set(character_literal "'[^'\\\\${newline}]*(\\\\.[^'\\\\${newline}]*)*'")
set(call "Messages::[A-Za-z0-9_]+")
set(word "[A-Za-z_][A-Za-z0-9_]*")
set(number "[0-9]([0-9A-Za-z_.]|'[0-9A-Za-z_])*")
set(tokens_pattern
    "${line_comment}|${block_comment}|${raw_opener}|${string_literal}|${character_literal}|${call}|${word}|${number}")
# The same, and every other character, so that the tokens put end to end
# give the text back.
set(whole_pattern "${tokens_pattern}|[^A-Za-z0-9_/\"']+|.")

# content without its raw strings: each, from the first opener met outside a
# comment or a literal to its closing )delimiter", becomes a space.
function(cut_raw_strings content_variable)
    set(content "${${content_variable}}")
    while(TRUE)
        string(REGEX MATCHALL "${whole_pattern}" pieces "${content}")
        set(before "")
        set(opener "")
        foreach(piece IN LISTS pieces)
            if(piece MATCHES "^${raw_opener}$")
                set(opener "${piece}")
                break()
            endif()
            string(APPEND before "${piece}")
        endforeach()
        if(opener STREQUAL "")
            break()
        endif()
        string(REGEX REPLACE [[^.*R"([^(]*)\($]] [[\1]] delimiter "${opener}")
        string(LENGTH "${before}${opener}" start)
        string(SUBSTRING "${content}" ${start} -1 rest)
        string(FIND "${rest}" ")${delimiter}\"" close)
        if(close LESS 0)
            set(content "${before}") # never closed: the rest of the file is its
        else()
            string(LENGTH ")${delimiter}\"" closer)
            math(EXPR after "${close} + ${closer}")
            string(SUBSTRING "${rest}" ${after} -1 rest)
            set(content "${before} ${rest}")
        endif()
    endwhile()
    set(${content_variable} "${content}" PARENT_SCOPE)
endfunction()

set(sources)
foreach(folder app ui screens engine midi tunes effects platform params offline tools)
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
endforeach()

set(called)
foreach(source IN LISTS sources)
    file(READ "${source}" content)
    # A semicolon would cut a token in two as a list's separator; no token
    # this check looks for holds one.
    string(REPLACE ";" " " content "${content}")
    string(REGEX MATCHALL "${tokens_pattern}" tokens "${content}")
    list(FILTER tokens INCLUDE REGEX "^(${raw_opener}|${call})$")
    if(tokens MATCHES "R\"")
        cut_raw_strings(content)
        string(REGEX MATCHALL "${tokens_pattern}" tokens "${content}")
    endif()
    list(FILTER tokens INCLUDE REGEX "^${call}$")
    list(APPEND called ${tokens})
endforeach()
list(REMOVE_DUPLICATES called)

set(unused)
foreach(builder IN LISTS builders)
    if(NOT "Messages::${builder}" IN_LIST called)
        list(APPEND unused ${builder})
    endif()
endforeach()

if(unused)
    list(JOIN unused ", " names)
    message(FATAL_ERROR "messages of the table that no code raises: ${names}")
endif()
message(STATUS "each of the ${count} messages of the table is raised")
