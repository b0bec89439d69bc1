# Our own messages: cornavox-message-builder turns the table
# (resources/core/messages/own_messages.xml) into C++ before the core is
# compiled: OwnMessageBuilders.h, one builder a message (its key's name, its
# placeholders as typed parameters), and OwnMessageTable.cpp, the templates
# of each language and the builders. A key the table lacks, or a placeholder
# it does not hold, thus fails to compile. The table is not embedded: the
# program holds it as C++.

set(CORNAVOX_MESSAGE_TABLE ${CMAKE_SOURCE_DIR}/resources/core/messages/own_messages.xml)
set(CORNAVOX_MESSAGES_DIR ${CMAKE_BINARY_DIR}/generated-messages)
set(CORNAVOX_MESSAGE_SOURCES ${CORNAVOX_MESSAGES_DIR}/OwnMessageTable.cpp ${CORNAVOX_MESSAGES_DIR}/OwnMessageBuilders.h)

add_executable(cornavox-message-builder ${CMAKE_SOURCE_DIR}/tools/message-builder/MessageBuilder.cpp)
target_link_libraries(cornavox-message-builder PRIVATE cornavox_juce_core)
target_compile_options(cornavox-message-builder PRIVATE -Wall -Wextra -Wno-unused-parameter)

add_custom_command(
    OUTPUT ${CORNAVOX_MESSAGES_DIR}/OwnMessageBuilders.h ${CORNAVOX_MESSAGES_DIR}/OwnMessageTable.cpp
        ${CORNAVOX_MESSAGES_DIR}/builders.txt
    COMMAND cornavox-message-builder ${CORNAVOX_MESSAGE_TABLE} ${CORNAVOX_MESSAGES_DIR}
    DEPENDS cornavox-message-builder ${CORNAVOX_MESSAGE_TABLE}
    COMMENT "Making the builders of our own messages"
    VERBATIM)
# For a program in another folder that compiles the writer's sources (the art
# builder): its objects wait for the builders' header through this target.
add_custom_target(cornavox_message_builders DEPENDS ${CORNAVOX_MESSAGES_DIR}/OwnMessageBuilders.h)

# The sources a program compiles to write our messages, when it compiles
# parts of the core without linking it (the archive builder).
set(CORNAVOX_MESSAGE_WRITER_SOURCES
    ${CMAKE_SOURCE_DIR}/base/ControlCharacters.cpp
    ${CMAKE_SOURCE_DIR}/base/Message.cpp
    ${CMAKE_SOURCE_DIR}/base/MessageTable.cpp
    ${CMAKE_SOURCE_DIR}/base/NumberText.cpp
    ${CORNAVOX_MESSAGE_SOURCES})
