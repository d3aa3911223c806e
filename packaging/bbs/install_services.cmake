# Run at install time (make install, the package's staging): the systemd units and the inetd
# lines, with the programs' path as this install has them (/usr/bin in the package,
# /usr/local/bin from make install). Nothing is enabled: a sysop turns a port on.
# Set by the caller: ISSUE_BBS_SOURCE, ISSUE_BBS_STAGE, ISSUE_BBS_BINDIR, ISSUE_BBS_DOCDIR.
set(bin_dir ${ISSUE_BBS_BINDIR})
if(NOT IS_ABSOLUTE ${bin_dir})
  set(bin_dir ${CMAKE_INSTALL_PREFIX}/${bin_dir})
endif()
set(doc_dir ${ISSUE_BBS_DOCDIR})
if(NOT IS_ABSOLUTE ${doc_dir})
  set(doc_dir ${CMAKE_INSTALL_PREFIX}/${doc_dir})
endif()
# One staging folder per destination, so that installs to two prefixes at once do not mix.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(stage ${ISSUE_BBS_STAGE}/${destination})

function(stage_with_paths name)
  file(READ ${ISSUE_BBS_SOURCE}/${name} text)
  string(REPLACE "/usr/bin/" "${bin_dir}/" text "${text}")
  file(WRITE ${stage}/${name} "${text}")
endfunction()

set(units qax-issueview.socket qax-issueview@.service qax-siteapp.socket qax-siteapp@.service)
foreach(unit IN LISTS units)
  stage_with_paths(${unit})
  list(APPEND staged_units ${stage}/${unit})
endforeach()
stage_with_paths(qax-report.inetd)
file(INSTALL ${staged_units} DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/system
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL ${stage}/qax-report.inetd DESTINATION ${doc_dir}/examples
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE ${stage})
