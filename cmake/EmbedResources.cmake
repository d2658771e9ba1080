# Embeds data files into a C++ source as byte arrays, so that the model and the
# window read the same default tables without any Qt resource system.
#   veltrano_embed(OUT_CPP <file> FILES <f1> <f2> ... BASE <dir>)
# The generated file defines the table that EmbeddedResources.cpp looks names up in.
function(veltrano_embed)
  cmake_parse_arguments(E "" "OUT_CPP;BASE" "FILES" ${ARGN})
  add_custom_command(
    OUTPUT ${E_OUT_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUT=${E_OUT_CPP} -DBASE=${E_BASE} "-DFILES=${E_FILES}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedScript.cmake
    DEPENDS ${E_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedScript.cmake
    COMMENT "Embedding resource files"
    VERBATIM)
endfunction()
