# Run by cpack on the staged files of the Debian package (CPACK_PRE_BUILD_SCRIPTS), before it
# packs them: the programs without the compiler's .comment and .note sections, as dh_strip
# leaves them, and lintian's overrides for the 1991 form's own wording.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB programs ${staged}/bin/*)
foreach(program IN LISTS programs)
  execute_process(
    COMMAND ${CPACK_ISSUE_STRIP} --remove-section=.comment --remove-section=.note ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# CPack sets DESTDIR for the staging: file(COPY_FILE) takes the path as given.
file(MAKE_DIRECTORY ${staged}/share/lintian/overrides)
file(COPY_FILE ${CPACK_ISSUE_LINTIAN_OVERRIDES} ${staged}/share/lintian/overrides/${CPACK_PACKAGE_NAME})
