# ravk_add_child_dirs([RECURSE]): adds every folder below the current one that
# holds a CMakeLists.txt (only the direct children without RECURSE), so a new
# test, benchmark or fuzz target needs no edit of its parent.
function(ravk_add_child_dirs)
  cmake_parse_arguments(D "RECURSE" "" "" ${ARGN})
  if(D_RECURSE)
    file(GLOB_RECURSE dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  else()
    file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  endif()
  foreach(dir ${dirs})
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt")
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${dir})
      add_subdirectory(${rel})
    endif()
  endforeach()
endfunction()
