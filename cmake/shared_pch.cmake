# Precompiled headers shared by a group of targets: the first target of a group compiles
# the headers once, the others reuse that result. Every target of a group must be built
# with the same flags and the same -D definitions (GCC ignores a precompiled header made
# with a macro the file being compiled lacks), so a group is one kind of target.
#
#   vantorel_shared_pch(GROUP TARGET HEADER...)
#
# Headers are parsed once per group instead of once per source file; for Qt and
# GoogleTest that is most of a small file's compile time.
function(vantorel_shared_pch group target)
  # A header GCC cannot use is otherwise parsed again in silence; say so in the build log.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>)
  get_property(owner GLOBAL PROPERTY VANTOREL_PCH_${group})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY VANTOREL_PCH_${group} ${target})
  endif()
endfunction()
