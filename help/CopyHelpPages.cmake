# Copies the written help pages and images from SOURCE to DESTINATION, keeping their
# folders; the data file, the build files and the tests stay behind.
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*.html ${SOURCE}/*.png ${SOURCE}/*.svg)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^tests/")
    get_filename_component(folder ${DESTINATION}/${file} DIRECTORY)
    file(COPY ${SOURCE}/${file} DESTINATION ${folder})
  endif()
endforeach()
