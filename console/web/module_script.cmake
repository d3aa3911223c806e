# Writes SCRIPT, a script that holds the module MODULE's bytes (in hex), for a page opened from
# disk, where browsers run scripts but fetch no file. Usage: cmake -DMODULE=.. -DSCRIPT=.. -P this
file(READ "${MODULE}" bytes HEX)
file(WRITE "${SCRIPT}" "var webModuleFromDisk = '${bytes}';\n")
