# Installation layout and packages: a Debian package on Linux, a ZIP of the Windows build.
include(GNUInstallDirs)

# The Windows zip is unpacked and run where it lies: the programs, the help file, the
# README and the licence side by side at its top, as people expect of a Windows program.
# Elsewhere the system's layout: the help file is data, not a program, and lies in
# share/dorvane/, where the window looks for it when there is none beside the program
# (src/ui/common/help_file.h). The documentation directory is named after the package,
# not the project.
if(WIN32)
    set(dorvane_program_dir .)
    set(dorvane_doc_dir .)
    set(dorvane_help_dir .)
else()
    set(dorvane_program_dir ${CMAKE_INSTALL_BINDIR})
    set(dorvane_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/dorvane)
    set(dorvane_help_dir ${CMAKE_INSTALL_DATADIR}/dorvane)
endif()

install(TARGETS dorvane-cli RUNTIME DESTINATION ${dorvane_program_dir})
if(TARGET dorvane)
    install(TARGETS dorvane RUNTIME DESTINATION ${dorvane_program_dir})
endif()
if(DEFINED DORVANE_HELP_FILE)
    install(FILES ${DORVANE_HELP_FILE} DESTINATION ${dorvane_help_dir} OPTIONAL)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${dorvane_doc_dir})

if(WIN32)
    # Notepad before Windows 10 shows a file without carriage returns as one long line.
    configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in
                   ${PROJECT_BINARY_DIR}/packaging/README-windows.txt @ONLY NEWLINE_STYLE WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/README-windows.txt
            DESTINATION ${dorvane_doc_dir})
elseif(UNIX AND NOT APPLE)
    # The desktop's view of the program: its menu entry, its icon, the .dbx file type it
    # opens, and the description software centres show.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/dorvane.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/dorvane.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/dorvane-mime.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME dorvane.xml)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.dorvane.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # Debian wants the licence as a machine-readable copyright file and the release notes
    # as a gzipped changelog in Debian's format, both in the documentation directory.
    # The changelog's first entry must be this version's: a package whose changelog ends
    # a release earlier tells its users nothing of what they installed.
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
    if(NOT changelog_top MATCHES "^dorvane \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "packaging/changelog: the first entry is \"${changelog_top}\", "
                            "not one for version ${PROJECT_VERSION}")
    endif()
    find_program(DORVANE_GZIP gzip REQUIRED)
    set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
    add_custom_command(
        OUTPUT ${changelog}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog}
        COMMAND ${DORVANE_GZIP} -9nf ${changelog}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
        VERBATIM)
    add_custom_target(dorvane_changelog ALL DEPENDS ${changelog}.gz)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}.gz
            DESTINATION ${dorvane_doc_dir})
endif()

set(CPACK_PACKAGE_NAME dorvane)
set(CPACK_PACKAGE_VENDOR "Dorvane developers")
set(CPACK_PACKAGE_CONTACT "Dorvane developers <support@dorvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reads, searches and exports Outlook Express 5 mail stores")
# The package's long description, below the summary; an empty line starts a paragraph,
# and no line may begin with a dot (Debian reads that as a control line).
set(CPACK_PACKAGE_DESCRIPTION
    "Dorvane reads the mail stores of Outlook Express 5 (its .dbx files)
without that mail client. It finds the store of an old Windows
installation, lists its folders and messages, writes messages out as
single files, exports whole stores as EML folders, mbox, Thunderbird
folders or Maildir, and salvages messages from damaged folder files.
It only ever reads the mail files.

The package holds the dorvane window, which opens a .dbx file from the
file manager, and dorvane-cli, which does the same work from scripts.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://dorvane.example.org/")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "dorvane-${PROJECT_VERSION}-windows-x86_64")
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION mail)
    # The dependency list comes from the libraries the programs link (Qt among them).
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
