# The headers beside a target's batched files that the batch check reads with
# them, whatever their names end with: a header the check never read could
# leave a using-directive or a macro to the files after the one including it.
function(cornavox_batch_checked_headers folder result)
    set(patterns)
    foreach(extension h hh hpp hxx inc inl ipp tpp)
        list(APPEND patterns "${folder}/*.${extension}")
    endforeach()
    if(CMAKE_SCRIPT_MODE_FILE)
        file(GLOB headers ${patterns})
    else()
        file(GLOB headers CONFIGURE_DEPENDS ${patterns})
    endif()
    set(${result} ${headers} PARENT_SCOPE)
endfunction()
