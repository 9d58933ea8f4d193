# The core libraries use the standard library and our platform layer only.
# av_forbid_qt(target) fails the configure step when the target links Qt, and
# fails every build when one of its sources or headers includes a Qt header.
set(AV_NO_QT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_no_qt.cmake)

function(av_forbid_qt target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^Qt[0-9]*::")
        message(FATAL_ERROR "${target} is a core target and must not link ${lib}")
      endif()
    endforeach()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files "")
  foreach(src IN LISTS srcs)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    list(APPEND files "${src}")
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.no_qt.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DSTAMP=${stamp} -P ${AV_NO_QT_SCRIPT}
    DEPENDS ${files} ${AV_NO_QT_SCRIPT}
    COMMENT "Checking that ${target} includes no Qt header"
    VERBATIM)
  add_custom_target(${target}_no_qt DEPENDS ${stamp})
  add_dependencies(${target} ${target}_no_qt)
endfunction()
