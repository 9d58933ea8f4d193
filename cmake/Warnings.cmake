# Warnings for every target of ours; third-party headers come in as system includes.
function(av_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  if(AV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(AV_WERROR "Treat warnings as errors" OFF)
