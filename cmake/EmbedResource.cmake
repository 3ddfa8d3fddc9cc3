# niz_embed_resource(<target> <resource name> <file>): compiles <file> into
# <target> as a resource found at run time by FindResource(<resource name>).
function(niz_embed_resource target name file)
  get_filename_component(abs "${file}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/resource_${name}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DIN=${abs} -DOUT=${out}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResourceGen.cmake"
    DEPENDS "${abs}" "${PROJECT_SOURCE_DIR}/cmake/EmbedResourceGen.cmake"
    COMMENT "Embedding resource ${name}")
  target_sources(${target} PRIVATE "${out}")
endfunction()
