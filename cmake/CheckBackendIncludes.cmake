# Fails when a file of src/ outside its backend includes SDL's or ENet's headers, which sit in
# the system's include folder where the layers' include roots cannot hide them.
# Run as a test: cmake -DSOURCE_DIR=<repository> -P cmake/CheckBackendIncludes.cmake
set(include_SDL "#[ \t]*include[ \t]*[<\"]SDL")
set(include_ENET "#[ \t]*include[ \t]*[<\"]enet/")
set(backend_SDL "^src/backends/sdl/")
set(backend_ENET "^src/backends/enet/")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*)
set(found "")
foreach(file ${files})
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "#[ \t]*include")
  foreach(line ${lines})
    foreach(library SDL ENET)
      if(line MATCHES "${include_${library}}" AND NOT file MATCHES "${backend_${library}}")
        list(APPEND found "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "SDL or ENet included outside its backend:\n${text}")
endif()
