# Writes the GResource manifest of every file under UI_DIR, and rewrites it only
# when the list of files changed. The files stay uncompressed: the window then
# serves them straight from the program's mapped image, with nothing to inflate
# or copy at start and no private copy held in memory.
file(GLOB_RECURSE files RELATIVE "${UI_DIR}" "${UI_DIR}/*")
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/ch/kestrel/ui\">\n")
foreach(f IN LISTS files)
  if(f MATCHES "(^|/)\\.")
    continue()
  endif()
  string(APPEND xml "    <file>${f}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")
if(NOT files)
  message(WARNING "No interface files in ${UI_DIR}: build the interface first (./kestrel build)")
endif()
set(current "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" current)
endif()
if(NOT current STREQUAL xml)
  file(WRITE "${OUT}" "${xml}")
endif()
