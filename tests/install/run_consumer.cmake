# Installs the build into a scratch prefix, builds programs outside the tree against it (a stream
# reader, and the README's first program from examples/first_program, built as the README says)
# and runs them headless. The README shows the first program's main.cpp and CMakeLists.txt: its
# first cpp and first cmake blocks after the heading of the library section must be those files
# word for word.
file(READ ${README} readme)
string(FIND "${readme}" "## Using the library from another program" section)
if(section EQUAL -1)
  message(FATAL_ERROR "README.md has no section on using the library from another program")
endif()
string(SUBSTRING "${readme}" ${section} -1 readme)

# The text of the first block of the given language in the README's library section.
function(readme_block language out)
  string(FIND "${readme}" "```${language}\n" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "README.md's library section has no ${language} block")
  endif()
  string(LENGTH "```${language}\n" fence)
  math(EXPR open "${open} + ${fence}")
  string(SUBSTRING "${readme}" ${open} -1 rest)
  string(FIND "${rest}" "```" close)
  string(SUBSTRING "${rest}" 0 ${close} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

foreach(pair "cpp;main.cpp" "cmake;CMakeLists.txt")
  list(GET pair 0 language)
  list(GET pair 1 name)
  readme_block(${language} shown)
  file(READ ${EXAMPLE_DIR}/${name} shipped)
  if(NOT shown STREQUAL shipped)
    message(FATAL_ERROR "README.md's ${language} block differs from ${EXAMPLE_DIR}/${name}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "step failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()
run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# Warnings fail the build; a sanitized library needs a sanitized program to link against it.
set(cxx_flags "-Wall -Wextra -Werror")
set(link_flags "")
if(SANITIZE)
  string(APPEND cxx_flags " -fsanitize=${SANITIZE}")
  set(link_flags -fsanitize=${SANITIZE})
endif()
foreach(project consumer first_program)
  set(source ${SOURCE_DIR})
  if(project STREQUAL first_program)
    set(source ${EXAMPLE_DIR})
  endif()
  run_step(${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/${project} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${cxx_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}")
  run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/${project})
endforeach()
run_step(${WORK_DIR}/consumer/zelvo_consumer ${WORK_DIR})

# The first program, each run in a folder of its own with its own runtime folder: the files it
# loads (all, without the sound, none), the sound device, the status it ends with and what it says
# on stderr.
set(program ${WORK_DIR}/first_program)
set(runs
  "all|headless|0|^$"
  "all|none|0|going on without sound"
  "picture|headless|1|sound.wav is not in the working folder"
  "none|headless|1|picture.bmp is not in the working folder")
set(number 0)
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" run "${run}")
  list(GET run 0 files)
  list(GET run 1 audio)
  list(GET run 2 expected_status)
  list(GET run 3 expected_stderr)
  math(EXPR number "${number} + 1")
  set(folder ${WORK_DIR}/run${number})
  file(MAKE_DIRECTORY ${folder}/runtime ${folder}/frames)
  if(files STREQUAL "all" OR files STREQUAL "picture")
    file(COPY ${program}/picture.bmp DESTINATION ${folder})
  endif()
  if(files STREQUAL "all")
    file(COPY ${program}/sound.wav DESTINATION ${folder})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${folder}/runtime ZELVO_AUDIO=${audio}
            ZELVO_FRAME_DUMP=${folder}/frames ${program}/first_program
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status EQUAL expected_status OR NOT err MATCHES "${expected_stderr}")
    message(FATAL_ERROR "first_program with files ${files} and sound device ${audio}: status ${status}, "
      "expected ${expected_status} and stderr matching '${expected_stderr}'\n${out}\n${err}")
  endif()
  if(status EQUAL 0)
    run_step(${FRAMES_CHECK} ${folder}/frames 120)
  endif()
endforeach()
