# The archive travels inside the Linux executable: an assembler object pulls in
# its bytes and a small registration hands them to the framework at start.
# Windows builds carry it as a real resource instead (see the resource script).
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT TARGET art)
    return()
endif()

target_sources(kiva PRIVATE ${KIVA_EMBED_SOURCE} ${CMAKE_SOURCE_DIR}/art/EmbedArchive.cpp)
# Re-assemble whenever the archive changes.
set_source_files_properties(${KIVA_EMBED_SOURCE} PROPERTIES OBJECT_DEPENDS ${KIVA_ART_DIR}/data.zrmf)
add_dependencies(kiva art)
