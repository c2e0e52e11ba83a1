# ravk_publish(TARGET): a deliverable's shared library, versioned with the
# project (lib<name>.so.<major>) and installed beside the launcher.
function(ravk_publish target)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  install(TARGETS ${target} LIBRARY DESTINATION ${RAVK_LIBDIR})
endfunction()
