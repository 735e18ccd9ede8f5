# `cmake --install` into a fresh prefix: exactly the user's files, each where
# GNUInstallDirs puts it, and the installed program runs.
# Called with -DBUILD_DIR= -DPREFIX= -DBINDIR= -DMANDIR= -DDATADIR= -DDOCDIR=
# (the last four relative, as GNUInstallDirs gave them at configure time).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
    "${BINDIR}/keldor"
    "${MANDIR}/man1/keldor.1"
    "${DATADIR}/bash-completion/completions/keldor"
    "${DATADIR}/zsh/vendor-completions/_keldor"
    "${DOCDIR}/README.md"
    "${DOCDIR}/sample.kcf")
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

execute_process(COMMAND "${PREFIX}/${BINDIR}/keldor" --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^keldor [0-9]")
  message(FATAL_ERROR "the installed keldor --version: ${status} '${version}'")
endif()
execute_process(COMMAND "${PREFIX}/${BINDIR}/keldor" verify "${PREFIX}/${DOCDIR}/sample.kcf"
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the installed keldor does not check a package: verify of a settings file ended with ${status}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "installed into ${PREFIX}: ${installed}")
