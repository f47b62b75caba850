# The archive travels inside the Linux executable: an assembler object pulls in
# its bytes and a small registration hands them to the framework at start.
# Windows builds carry it as a real resource instead (see the resource script).
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT TARGET art)
    return()
endif()

set(KIVA_ARCHIVE_PATH ${KIVA_ART_DIR}/data.zrmf)
set(embedSource ${CMAKE_BINARY_DIR}/art/EmbedArchive.S)
configure_file(${CMAKE_SOURCE_DIR}/art/EmbedArchive.S.in ${embedSource} @ONLY)
target_sources(kiva PRIVATE ${embedSource} ${CMAKE_SOURCE_DIR}/art/EmbedArchive.cpp)
# Re-assemble whenever the archive changes.
set_source_files_properties(${embedSource} PROPERTIES OBJECT_DEPENDS ${KIVA_ARCHIVE_PATH})
add_dependencies(kiva art)
