# Builds ui/ with npm and compiles ui/dist into the program as the resource bundle "ui" (served on app://).
# The file list of dist/ is only known after the npm build, so the .qrc is written by a script at build time
# and rcc runs after it. The compiled bundle is one object library, so every program that embeds it shares it.
function(halvern_embed_ui target)
  if(TARGET halvern_ui_resources)
    target_link_libraries(${target} PRIVATE halvern_ui_resources)
    return()
  endif()
  set(ui_dir ${CMAKE_SOURCE_DIR}/ui)
  set(dist_dir ${CMAKE_BINARY_DIR}/ui-dist)
  set(stamp ${CMAKE_BINARY_DIR}/ui-build.stamp)
  set(qrc ${CMAKE_BINARY_DIR}/ui.qrc)
  set(qrc_cpp ${CMAKE_BINARY_DIR}/qrc_ui.cpp)
  file(GLOB_RECURSE ui_inputs CONFIGURE_DEPENDS
    ${ui_dir}/src/* ${ui_dir}/public/* ${ui_dir}/index.html ${ui_dir}/package.json ${ui_dir}/package-lock.json
    ${ui_dir}/vite.config.ts ${ui_dir}/tsconfig*.json)
  list(FILTER ui_inputs EXCLUDE REGEX "\\.test\\.tsx?$")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND npm run build --silent -- --outDir ${dist_dir} --emptyOutDir
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    WORKING_DIRECTORY ${ui_dir}
    DEPENDS ${ui_inputs}
    COMMENT "Building the web UI"
    VERBATIM)
  add_custom_command(
    OUTPUT ${qrc_cpp}
    COMMAND ${CMAKE_COMMAND} -DDIST=${dist_dir} -DQRC=${qrc} -P ${CMAKE_SOURCE_DIR}/cmake/WriteUiQrc.cmake
    COMMAND Qt6::rcc --name ui --output ${qrc_cpp} ${qrc}
    DEPENDS ${stamp} ${CMAKE_SOURCE_DIR}/cmake/WriteUiQrc.cmake
    COMMENT "Embedding the web UI"
    VERBATIM)
  add_library(halvern_ui_resources OBJECT ${qrc_cpp})
  target_link_libraries(halvern_ui_resources PRIVATE Qt6::Core)
  target_link_libraries(${target} PRIVATE halvern_ui_resources)
endfunction()
