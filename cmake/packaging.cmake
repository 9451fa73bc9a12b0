# The Linux program as a Debian package: `cpack -G DEB` (or `cpack --preset
# package`) in a build of the program makes proclist_<version>_<arch>.deb.
#
# Besides the program's own install rules (the executable, the desktop
# entry, the icons), the package carries the licence, the Debian copyright
# file, the changelog, the manual page and the AppStream entry. Their times
# in the archive come from SOURCE_DATE_EPOCH when it is set (scripts/release
# sets it to the commit's time), so two builds of one commit give the same
# bytes.
include(GNUInstallDirs)

set(proclist_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(proclist_metainfo_id org.example.proclist)

# The version lives in project(); the changelog and the AppStream entry name
# it too, and a release must not go out with them telling another story.
file(STRINGS ${proclist_packaging}/debian/changelog proclist_changelog_top LIMIT_COUNT 1)
if(NOT proclist_changelog_top MATCHES "^proclist \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts with '${proclist_changelog_top}', "
                      "not version ${PROJECT_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/res/proclist.metainfo.xml proclist_metainfo_release
     REGEX "<release " LIMIT_COUNT 1)
if(NOT proclist_metainfo_release MATCHES "version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "res/proclist.metainfo.xml's newest release is not ${PROJECT_VERSION}")
endif()

# Compressed the way Debian wants them: gzip -9, no name, no time.
find_program(PROCLIST_GZIP gzip REQUIRED)
set(proclist_gzipped "")
foreach(pair IN ITEMS "debian/changelog|changelog.gz" "proclist.1|proclist.1.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 input)
  list(GET pair 1 output)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND sh -c "\"$1\" -9nc \"$2\" >\"$3\"" sh ${PROCLIST_GZIP} ${proclist_packaging}/${input}
            ${output}
    DEPENDS ${proclist_packaging}/${input}
    VERBATIM)
  list(APPEND proclist_gzipped ${output})
endforeach()
add_custom_target(proclist_package_docs ALL DEPENDS ${proclist_gzipped})

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${proclist_packaging}/debian/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/proclist.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/res/proclist.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${proclist_metainfo_id}.metainfo.xml)

set(PROCLIST_PACKAGE_MAINTAINER
    "proclist maintainers <maintainers@users.noreply.c-seed-4f50e147.example>"
    CACHE STRING "The Debian package's maintainer, \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME proclist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the proclist authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, fast viewer of the running processes")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories the install creates get these, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PROCLIST_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the synopsis; this is the long description under it.
set(CPACK_PACKAGE_DESCRIPTION
    "proclist shows every running process in one window: its image name, its
process ID, its working set in kilobytes, its thread count and the processor
time it has used. A button reads the process table again, and the window
shows how many processes there are.
.
This is the Linux build of the program, on Qt 6 over /proc; the same program
also builds for Windows.")
# The run-time dependencies, from the libraries the program links
# (dpkg-shlibdeps, in dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# And what no library names: the Japanese face the program's font
# substitution picks for the form's font (without it every Japanese text is
# a row of missing-glyph boxes), and Qt's Wayland platform plugin (without
# it the program cannot start in a Wayland session that has no X server).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-wayland")
# xz stores no time of its own (gzip's header would hold the packing time).
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
