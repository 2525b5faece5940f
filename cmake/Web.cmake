# The browser build's page: build-web/site/ holds index.html (tools/web/index.html), lexipic.js,
# lexipic.wasm and lexipic.data (the assets folder, preloaded into /assets before main runs).
set(LEXIPIC_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set_target_properties(lexipic PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LEXIPIC_SITE_DIR} SUFFIX .js)

# SDL's audio resumes the page's audio context on the first tap through these two; they are named in
# a file because CMake would take the leading `$` of each for a variable.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")

set(LEXIPIC_WEB_PRE_JS ${CMAKE_SOURCE_DIR}/engine/app/web/pre.js)
target_link_options(lexipic PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFETCH=1
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=2
  "-sEXPORTED_FUNCTIONS=_main,_lexipic_visibility,_lexipic_query"
  "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,UTF8ToString,ccall,addRunDependency,removeRunDependency"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
  --pre-js ${LEXIPIC_WEB_PRE_JS}
  --preload-file ${CMAKE_SOURCE_DIR}/assets@/assets)
set_property(TARGET lexipic APPEND PROPERTY LINK_DEPENDS ${LEXIPIC_WEB_PRE_JS})

# The data file is rebuilt with the link; a change under assets/ relinks (the file list is re-read
# when CMake runs again).
file(GLOB_RECURSE LEXIPIC_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET lexipic APPEND PROPERTY LINK_DEPENDS ${LEXIPIC_WEB_ASSETS})

add_custom_command(OUTPUT ${LEXIPIC_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tools/web/index.html ${LEXIPIC_SITE_DIR}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/index.html)
add_custom_target(lexipic_site ALL DEPENDS ${LEXIPIC_SITE_DIR}/index.html)
