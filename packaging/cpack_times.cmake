# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE): every time in the
# package and the source tarball is the last commit's, so that two builds of one commit give
# the same bytes. A SOURCE_DATE_EPOCH already set (a distribution's build) stands.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ISSUE_SOURCE_DATE_EPOCH}")
endif()
