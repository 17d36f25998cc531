# What an install puts under the prefix (/usr for the Debian package): the program, the desktop entry that puts it in
# the menu and makes it the handler of halvern:// links, hicolor icons, the AppStream metainfo and the man page.
# scripts/package stages this with `cmake --install` and adds the Debian parts (control, changelog, copyright).
include(GNUInstallDirs)

set(HALVERN_WEBSITE_URL "https://www.halvern.com" CACHE STRING "The product's web site (the metainfo's homepage)")
set(HALVERN_SCREENSHOT_BASE_URL "${HALVERN_WEBSITE_URL}/desktop/screenshots" CACHE STRING
    "Where the files of docs/screenshots/ are published (the metainfo's screenshots)")
# The release's date: the build's date, or SOURCE_DATE_EPOCH's for a reproducible build.
string(TIMESTAMP HALVERN_RELEASE_DATE "%Y-%m-%d" UTC)

set(linux_dir ${CMAKE_SOURCE_DIR}/packaging/linux)
set(generated_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${linux_dir}/com.halvern.app.metainfo.xml.in ${generated_dir}/com.halvern.app.metainfo.xml @ONLY)
configure_file(${linux_dir}/halvern.1 ${generated_dir}/halvern.1 @ONLY)
configure_file(${linux_dir}/copyright ${generated_dir}/copyright @ONLY)

install(TARGETS halvern RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${linux_dir}/com.halvern.app.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated_dir}/com.halvern.app.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated_dir}/halvern.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Icons: the sizes the program draws itself (tray, window: 32, 64, 256, from its own resources) and the ones menus,
# panels and launchers ask for (16 to 128, rendered once from the same SVG with `rsvg-convert -w N -h N`), plus the
# SVG for any other size.
set(icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 32 64 256)
  install(FILES ${CMAKE_SOURCE_DIR}/src/app/resources/halvern-${size}.png
          DESTINATION ${icon_dir}/${size}x${size}/apps RENAME com.halvern.app.png)
endforeach()
foreach(size 16 22 24 48 128)
  install(FILES ${linux_dir}/icons/halvern-${size}.png
          DESTINATION ${icon_dir}/${size}x${size}/apps RENAME com.halvern.app.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/src/app/resources/halvern.svg
        DESTINATION ${icon_dir}/scalable/apps RENAME com.halvern.app.svg)
