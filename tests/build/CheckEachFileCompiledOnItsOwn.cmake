cmake_minimum_required(VERSION 3.22)

# Checks that the build compiles each of our files as a translation unit of
# its own: every file the compiler is given is a file of the sources (or one
# the build generates from them), none a batch that includes several (CMake's
# unity builds), so that nothing one file leaves at file scope reaches
# another.
#
# usage: cmake -DBUILD_DIR=... -P CheckEachFileCompiledOnItsOwn.cmake

file(READ "${BUILD_DIR}/compile_commands.json" commands)
string(REGEX MATCHALL "\"file\": \"[^\"]+\"" files "${commands}")
list(LENGTH files count)
if(count LESS 100)
    message(FATAL_ERROR "${BUILD_DIR}/compile_commands.json names ${count} files: not the build's list")
endif()
set(batches "")
foreach(file IN LISTS files)
    if(file MATCHES "/Unity/unity_[^\"/]*\"$")
        string(APPEND batches "  ${file}\n")
    endif()
endforeach()
if(batches)
    message(FATAL_ERROR "These compile several files in one:\n${batches}")
endif()
