# The page in <build>/web: kelvo compiled to WebAssembly (kelvo.js and
# kelvo.wasm), the page's own files from web/, and the terminal widget's
# files from npm's @xterm/xterm package, copied in at build time; a static file
# server serves the folder as it is, and nothing is fetched from elsewhere.
#
# The dialogue waits for keys in a loop the page cannot block on: Asyncify
# lets that wait hand control back to the page until a key arrives. Each run
# is a fresh instance of the module (createKelvo); the page calls main
# through ccall, whose promise gives main's status once a run that waited
# has ended (callMain would drop it). The form's runs are made in a worker
# (web/kelvo-worker.js) with the same module; without threads in the module
# a sweep computes on that one thread, and the page spreads a long sweep over
# several workers instead, each computing a share of its points through
# kelvo_sweep_share (web/sweep_share.cpp).
set(kelvo_web_dir ${CMAKE_BINARY_DIR}/web)
target_link_libraries(kelvo PRIVATE kelvo_web)
set_target_properties(kelvo PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${kelvo_web_dir})
target_link_options(kelvo PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createKelvo -sENVIRONMENT=web,worker
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sEXPORTED_FUNCTIONS=_main,_malloc,_kelvo_sweep_share
  -sEXPORTED_RUNTIME_METHODS=ccall,stringToUTF8,lengthBytesUTF8
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1)

set(KELVO_XTERM_PACKAGE_VERSION 6.0.0 CACHE STRING "The npm @xterm/xterm package the page carries")
find_program(NPM_PROGRAM npm REQUIRED)
set(kelvo_npm_dir ${CMAKE_BINARY_DIR}/npm)
set(kelvo_xterm_dir ${kelvo_npm_dir}/node_modules/@xterm/xterm)
add_custom_command(
  OUTPUT ${kelvo_xterm_dir}/lib/xterm.js ${kelvo_xterm_dir}/css/xterm.css
  COMMAND ${NPM_PROGRAM} install --prefix ${kelvo_npm_dir} --no-audit --no-fund --silent
          @xterm/xterm@${KELVO_XTERM_PACKAGE_VERSION}
  COMMENT "Installing the terminal widget (npm @xterm/xterm ${KELVO_XTERM_PACKAGE_VERSION})")

set(kelvo_page_files index.html kelvo-page.js kelvo-page.css kelvo-run.js kelvo-worker.js)
set(kelvo_page_outputs ${kelvo_web_dir}/xterm.js ${kelvo_web_dir}/xterm.css)
foreach(file IN LISTS kelvo_page_files)
  list(APPEND kelvo_page_outputs ${kelvo_web_dir}/${file})
endforeach()
list(TRANSFORM kelvo_page_files PREPEND ${PROJECT_SOURCE_DIR}/web/ OUTPUT_VARIABLE kelvo_page_sources)
add_custom_command(
  OUTPUT ${kelvo_page_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kelvo_web_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${kelvo_page_sources} ${kelvo_web_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${kelvo_xterm_dir}/lib/xterm.js ${kelvo_web_dir}/xterm.js
  COMMAND ${CMAKE_COMMAND} -E copy ${kelvo_xterm_dir}/css/xterm.css ${kelvo_web_dir}/xterm.css
  DEPENDS ${kelvo_page_sources} ${kelvo_xterm_dir}/lib/xterm.js ${kelvo_xterm_dir}/css/xterm.css
  COMMENT "Laying out the page in ${kelvo_web_dir}")
add_custom_target(kelvo_page ALL DEPENDS ${kelvo_page_outputs} kelvo)
