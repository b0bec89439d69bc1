# The builder of the table's messages refuses a choice of words that does
# not fit, with a reason, and makes the builders of one that does: each case
# is a table of one message, given to the builder in WORK_DIR.
#
# cmake -DBUILDER=.../cornavox-message-builder -DWORK_DIR=... -P CheckBuilderRefusals.cmake

cmake_minimum_required(VERSION 3.22)

file(MAKE_DIRECTORY "${WORK_DIR}")

# Runs the builder on a message of attributes and texts; sets result and output.
function(build attributes english french spanish)
    file(WRITE "${WORK_DIR}/table.xml"
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MESSAGES>\n  <MESSAGE key=\"counted\" ${attributes}>\n"
         "    <en>${english}</en>\n    <fr>${french}</fr>\n    <es>${spanish}</es>\n  </MESSAGE>\n</MESSAGES>\n")
    execute_process(COMMAND "${BUILDER}" "${WORK_DIR}/table.xml" "${WORK_DIR}/out"
        RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE text)
    set(result ${code} PARENT_SCOPE)
    set(output "${text}" PARENT_SCOPE)
endfunction()

function(refused reason attributes english french spanish)
    build("${attributes}" "${english}" "${french}" "${spanish}")
    string(FIND "${output}" "${reason}" at)
    if(result EQUAL 0 OR at LESS 0)
        message(SEND_ERROR "${english} / ${french} / ${spanish}: not refused for \"${reason}\" "
                           "(exit ${result}): ${output}")
    endif()
endfunction()

set(counted [[numbers="count"]])
refused("(fr): {held|chose|choses} chooses by a count the message does not hold"
        "${counted}" "{count} {count|thing|things}" "{count} {held|chose|choses}" "{count} cosas")
refused("(en): {count|thing|things} chooses by a placeholder that is not a whole number"
        "" "{count} {count|thing|things}" "{count} choses" "{count} cosas")
refused("(en): {count|thing|things} chooses by a placeholder that is not a whole number"
        [[decimals="count"]] "{count} {count|thing|things}" "{count} choses" "{count} cosas")
refused("(es): {count|cosas} is not a choice of two forms"
        "${counted}" "{count} things" "{count} choses" "{count} {count|cosas}")
refused("(en): {count|thing|things|many} is not a choice of two forms"
        "${counted}" "{count} {count|thing|things|many}" "{count} choses" "{count} cosas")
refused("(fr): {count|choses|choses} does not hold two different forms"
        "${counted}" "{count} things" "{count} {count|choses|choses}" "{count} cosas")
refused("(en): {count||s} does not hold two different forms"
        "${counted}" "{count} thing{count||s}" "{count} choses" "{count} cosas")
refused("(en): {count|a{b|c}: a '{' in a form"
        "${counted}" "{count} {count|a{b|c}" "{count} choses" "{count} cosas")
refused("(en): a placeholder's name is a word in lower case: {Count}"
        "${counted}" "{count} {Count|thing|things}" "{count} choses" "{count} cosas")

# A choice that fits: its forms are in the table the program is built with.
build("${counted}" "{count} {count|thing|things}" "{count} {count|chose|choses}" "{count} {count|cosa|cosas}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "a fitting choice was refused: ${output}")
endif()
file(READ "${WORK_DIR}/out/OwnMessageTable.cpp" table)
foreach(forms [["thing", "things"]] [["chose", "choses"]] [["cosa", "cosas"]])
    string(FIND "${table}" "${forms}" at)
    if(at LESS 0)
        message(SEND_ERROR "${forms} is not in the table made:\n${table}")
    endif()
endforeach()
