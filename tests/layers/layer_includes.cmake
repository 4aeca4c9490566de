# Each layer of the system is compiled against an include root that publishes the layers at or
# below it. For one layer: its own context header compiles against its root, and a header of
# the layer above it, of the host and of the DOS kernel does not, for want of the file.
# Called as cmake -DCOMPILER=... -DROOTS=<the layer roots' folder> -DLAYER=<name>
#   -DOWN=<own header> -DABOVE=<headers that must not be found, by commas> -P layer_includes.cmake
set(root ${ROOTS}/${LAYER})
string(REPLACE "," ";" above "${ABOVE}")
list(REMOVE_DUPLICATES above)
set(work ${ROOTS}/checks/${LAYER})
file(MAKE_DIRECTORY ${work})

function(compile header result_var error_var)
    string(MAKE_C_IDENTIFIER ${header} name)
    file(WRITE ${work}/${name}.cpp "#include \"${header}\"\n")
    execute_process(
        COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${root} ${work}/${name}.cpp
        WORKING_DIRECTORY ${work}
        RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${error_var} "${error}" PARENT_SCOPE)
endfunction()

compile(${OWN} result error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LAYER}: its own ${OWN} does not compile against its root:\n${error}")
endif()
foreach(header ${above})
    compile(${header} result error)
    if(result EQUAL 0)
        message(FATAL_ERROR "${LAYER}: ${header} compiles against its root")
    endif()
    if(NOT error MATCHES "${header}: No such file")
        message(FATAL_ERROR "${LAYER}: ${header} fails for another reason than its absence:\n${error}")
    endif()
endforeach()
