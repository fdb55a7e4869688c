# Writes the offline worker with a version made of the files it keeps, so
# that a new build replaces the files a browser has kept.
#   cmake -DSRC=web/sw.js -DDIR=build-web/web -P web/sw_version.cmake
set(sums "")
foreach(file index.html index.js index.wasm index.data manifest.webmanifest icon.svg)
  file(SHA256 "${DIR}/${file}" sum)
  string(APPEND sums "${sum}")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 16 TRICKS_WEB_VERSION)
configure_file("${SRC}" "${DIR}/sw.js" @ONLY)
