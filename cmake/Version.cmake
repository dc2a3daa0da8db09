# The version the programs show, worked out at configure time.
#
# In a git checkout: `git describe` against tags named v<version> ("0.2.0", "0.2.0-3-gabc1234",
# with "-dirty" for uncommitted changes); without such a tag, the project's version with the
# commit count and hash in the same form ("0.1.0-123-gabc1234"). In a tarball made by
# `git archive`, cmake/version.txt has the same facts filled in (export-subst); otherwise the
# project's version alone.
#
# tolvena_version(<source dir> <base version> <out var> <out deb var>) sets the version and its
# Debian form ("0.1.0+123.gabc1234"). As a script, `cmake -DSOURCE=<dir> -DBASE=<version>
# -P Version.cmake` prints both on two lines.

function(tolvena_debian_version version out)
  set(deb "${version}")
  if(deb MATCHES "^([0-9][^-]*)-([0-9]+)-g([0-9a-f]+)(-dirty)?$")
    set(deb "${CMAKE_MATCH_1}+${CMAKE_MATCH_2}.g${CMAKE_MATCH_3}")
  elseif(deb MATCHES "^([0-9][^-]*)-g([0-9a-f]+)(-dirty)?$")
    set(deb "${CMAKE_MATCH_1}+g${CMAKE_MATCH_2}")
  else()
    # A pre-release tag (0.2.0-rc1) sorts before its release.
    string(REPLACE "-" "~" deb "${deb}")
  endif()
  if(version MATCHES "-dirty$")
    string(APPEND deb ".dirty")
  endif()
  set(${out} "${deb}" PARENT_SCOPE)
endfunction()

function(tolvena_git source_dir out_var)
  execute_process(COMMAND "${TOLVENA_GIT}" ${ARGN}
    WORKING_DIRECTORY "${source_dir}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0)
    set(${out_var} "${out}" PARENT_SCOPE)
  else()
    set(${out_var} "" PARENT_SCOPE)
  endif()
endfunction()

function(tolvena_version source_dir base out_var deb_var)
  get_filename_component(source_dir "${source_dir}" REALPATH)
  find_program(TOLVENA_GIT git)
  set(version "")
  set(top "")
  if(TOLVENA_GIT)
    tolvena_git("${source_dir}" top rev-parse --show-toplevel)
    if(top)
      get_filename_component(top "${top}" REALPATH)
    endif()
  endif()
  # Only this project's own repository counts, not one that happens to hold an unpacked tarball.
  if(top AND top STREQUAL source_dir)
    tolvena_git("${source_dir}" version describe --tags --match "v[0-9]*" --dirty --abbrev=7)
    if(version)
      string(REGEX REPLACE "^v" "" version "${version}")
    else()
      tolvena_git("${source_dir}" count rev-list --count HEAD)
      tolvena_git("${source_dir}" hash describe --always --dirty --abbrev=7)
      if(count AND hash)
        set(version "${base}-${count}-g${hash}")
      endif()
    endif()
    # A new commit or checkout configures again, so the version follows HEAD.
    tolvena_git("${source_dir}" git_dir rev-parse --absolute-git-dir)
    foreach(file HEAD logs/HEAD)
      if(git_dir AND EXISTS "${git_dir}/${file}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/${file}")
      endif()
    endforeach()
  elseif(EXISTS "${source_dir}/cmake/version.txt")
    # "<describe>|<hash>" once git archive has filled it in.
    file(READ "${source_dir}/cmake/version.txt" archived)
    string(STRIP "${archived}" archived)
    if(archived MATCHES "^v([0-9][^|]*)\\|")
      set(version "${CMAKE_MATCH_1}")
    elseif(archived MATCHES "^\\|([0-9a-f]+)$")
      set(version "${base}-g${CMAKE_MATCH_1}")
    endif()
  endif()
  if(NOT version)
    set(version "${base}")
  endif()
  tolvena_debian_version("${version}" deb)
  set(${out_var} "${version}" PARENT_SCOPE)
  set(${deb_var} "${deb}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tolvena_version("${SOURCE}" "${BASE}" version deb)
  message("${version}")
  message("${deb}")
endif()
