# The Python module kelvo, for Debian's own interpreter (/usr/bin/python3,
# not whichever python3 comes first on PATH), with Debian's pybind11-dev,
# python3-dev and python3-numpy. KELVO_PYTHON is on where all of them are
# found; the default build needs none of them.
set(KELVO_PYTHON_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
set(kelvo_python_found OFF)
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING AND NOT KELVO_SANITIZE AND NOT KELVO_FUZZ
   AND EXISTS ${KELVO_PYTHON_EXECUTABLE})
  set(Python_EXECUTABLE ${KELVO_PYTHON_EXECUTABLE})
  find_package(Python 3 QUIET COMPONENTS Interpreter Development.Module)
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 CONFIG QUIET)
  if(Python_FOUND AND pybind11_FOUND)
    execute_process(COMMAND ${Python_EXECUTABLE} -c "import numpy" RESULT_VARIABLE kelvo_numpy_status
                    OUTPUT_QUIET ERROR_QUIET)
    if(kelvo_numpy_status EQUAL 0)
      set(kelvo_python_found ON)
    endif()
  endif()
endif()
option(KELVO_PYTHON "Build the Python module (pybind11-dev, python3-dev, python3-numpy)" ${kelvo_python_found})
if(NOT KELVO_PYTHON)
  if(NOT kelvo_python_found)
    message(STATUS "pybind11, Python headers or numpy not found for ${KELVO_PYTHON_EXECUTABLE} "
                   "(Debian: pybind11-dev python3-dev python3-numpy): building kelvo without its Python module")
  endif()
  return()
endif()
if(NOT kelvo_python_found)
  message(FATAL_ERROR "KELVO_PYTHON needs pybind11, the Python headers and numpy for ${KELVO_PYTHON_EXECUTABLE}")
endif()

pybind11_add_module(kelvo_python MODULE NO_EXTRAS ${PROJECT_SOURCE_DIR}/lib/python/kelvo_module.cpp)
set_target_properties(kelvo_python PROPERTIES OUTPUT_NAME kelvo LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/python)
target_link_libraries(kelvo_python PRIVATE kelvo_static)
# Where Debian's Python looks: its own dist-packages under /usr, the local
# one of its version elsewhere.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(kelvo_python_dir lib/python3/dist-packages)
else()
  set(kelvo_python_dir lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages)
endif()
set(KELVO_PYTHON_INSTALL_DIR ${kelvo_python_dir} CACHE PATH "Where the Python module is installed")
install(TARGETS kelvo_python LIBRARY DESTINATION ${KELVO_PYTHON_INSTALL_DIR} COMPONENT python)
