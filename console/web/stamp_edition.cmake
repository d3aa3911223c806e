# Stamps the service worker WORKER into the pages folder WEB_DIR with the edition it keeps: every
# file of the folder but the worker and the scripts for a page opened from disk, each with its
# SHA-256, and the edition's name made from those. A deploy of the folder is stamped the same way:
#   cmake -DWEB_DIR=folder -DWORKER=console/web/service_worker.js -P console/web/stamp_edition.cmake
# The plain edition's pages in read/ are the edition's too: kept whole, they read offline.
file(GLOB_RECURSE files RELATIVE "${WEB_DIR}" "${WEB_DIR}/*")
list(SORT files)
set(KEPT "")
set(DIGESTS "")
# The worker's own code is part of the edition: a new worker keeps its files under a new name.
file(SHA256 "${WORKER}" workerDigest)
set(summary "service_worker.js ${workerDigest}\n")
foreach(name IN LISTS files)
  if(name STREQUAL "service_worker.js" OR name MATCHES "\\.disk\\.js$")
    continue()
  endif()
  file(SHA256 "${WEB_DIR}/${name}" digest)
  list(APPEND KEPT "${name}")
  list(APPEND DIGESTS "${digest}")
  string(APPEND summary "${name} ${digest}\n")
endforeach()
string(SHA256 edition "${summary}")
string(SUBSTRING "${edition}" 0 16 EDITION)
string(REPLACE ";" " " KEPT "${KEPT}")
string(REPLACE ";" " " DIGESTS "${DIGESTS}")
configure_file("${WORKER}" "${WEB_DIR}/service_worker.js" @ONLY)
