# Every message of the table is raised somewhere in the program: a message
# no code raises is a translation kept for nothing, or one whose raise site
# was lost. The builders' names come from the table's build
# (generated-messages/builders.txt); each must be called (Messages::name) in
# the program's own sources, tests aside.
#
# cmake -DBUILDERS=.../builders.txt -DSOURCE_DIR=... -P CheckMessagesUsed.cmake

cmake_minimum_required(VERSION 3.22)

file(STRINGS "${BUILDERS}" builders)
list(LENGTH builders count)
if(count LESS 100)
    message(FATAL_ERROR "${BUILDERS} names ${count} builders: not the table's")
endif()

set(sources)
foreach(folder app ui screens engine midi tunes effects platform params offline tools)
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
endforeach()

set(called)
foreach(source IN LISTS sources)
    file(READ "${source}" content)
    string(REGEX MATCHALL "Messages::[A-Za-z0-9]+" calls "${content}")
    list(APPEND called ${calls})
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
