# tolvena_layer(<target> DIRS <folders of src/> [DEPS <layers>] [PRIVATE_DEPS <libraries>])
#
# Builds the sources of the folders as one static library. The headers of those folders are
# reached only through this target: its include root holds links to its own folders and nothing
# else, and a target sees the roots of the layers it links (DEPS, passed on to its users). So a
# file that includes a header of a layer its target does not link fails to build.
# PRIVATE_DEPS are outside libraries that the layer's sources use and its headers do not show.
function(tolvena_layer target)
  cmake_parse_arguments(LAYER "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(sources "")
  foreach(dir ${LAYER_DIRS})
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${dir} ${root}/${dir} SYMBOLIC)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    # A layer whose folders hold only headers so far.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${root})
  target_compile_options(${target} PRIVATE ${TOLVENA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${LAYER_DEPS} PRIVATE ${LAYER_PRIVATE_DEPS})
endfunction()
