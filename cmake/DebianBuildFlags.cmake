# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags for the package build, as dpkg-buildflags gives
# them with every hardening feature on: _FORTIFY_SOURCE, the stack protector,
# format checks, position-independent code and a read-only, fully bound
# relocation table (-z relro -z now). They come after the build type's own
# flags, so the package is optimised at -O2, as Debian builds.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(zelvaro_dpkg_flags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${variable}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

zelvaro_dpkg_flags(CPPFLAGS cppflags)
zelvaro_dpkg_flags(CXXFLAGS cxxflags)
zelvaro_dpkg_flags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Debian build flags: ${cppflags} ${cxxflags}; linker: ${ldflags}")
