# The Debian package (`make deb`): the program, its data, the man page, the
# copyright file and the changelog, laid out by GNUInstallDirs; Depends comes
# from dpkg-shlibdeps plus the fonts the sheets draw with.

# Debian wants the man page and the changelog compressed with gzip -9n (no
# name or time stamp, so the package is reproducible).
set(_doc_out ${CMAKE_BINARY_DIR}/package-docs)
add_custom_command(
  OUTPUT ${_doc_out}/kestrum.1.gz ${_doc_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_doc_out}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/man/kestrum.1 > ${_doc_out}/kestrum.1.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/debian/changelog > ${_doc_out}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/man/kestrum.1 ${CMAKE_SOURCE_DIR}/data/debian/changelog
  VERBATIM)
add_custom_target(kestrum_package_docs ALL
  DEPENDS ${_doc_out}/kestrum.1.gz ${_doc_out}/changelog.gz)
install(FILES ${_doc_out}/kestrum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrum)
install(FILES ${_doc_out}/changelog.gz ${CMAKE_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VENDOR "Halvoren Rovidizozo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Halvoren Rovidizozo <kestrum@halvoren.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timers, counters and calculators for laboratory bench work")
set(CPACK_PACKAGE_DESCRIPTION
  "Kestrum keeps the timers of a laboratory bench on one sheet: count-up
timers, count-down timers with steps and cycles, alarms at a date and time,
counters, and calculators for molarity, dilution, molar mass and unit
conversion. Several sheets open as tabs in one window; timers alert with
sound, a flashing window, notifications, e-mail and text messages.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvoren.com/kestrum")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The keyring library loads libsecret itself at run time, and the program
# loads the sound mixer, the speech synthesiser and OpenSSL at their first use,
# so the package names them: the dependency scan cannot see them.
set(_kestrum_loaded_later "libsdl2-mixer-2.0-0, libespeak-ng1, libssl3 | libssl3t64")
if(Qt6Keychain_FOUND)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libsecret-1-0, ${_kestrum_loaded_later}")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, gnome-keyring")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, ${_kestrum_loaded_later}")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
