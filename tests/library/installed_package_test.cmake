# Installs the build into a scratch prefix, every program included, then
# builds and runs two consumer projects against it, as another project would:
# examples/embed on a problem document, and the C++ example of the README
# exactly as written there.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCXX=... -P installed_package_test.cmake
set(scratch ${BUILD_DIR}/installed-package-test)
set(prefix ${scratch}/prefix)
file(REMOVE_RECURSE ${scratch})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: got\n${actual}\nexpected\n${expected}")
  endif()
endfunction()

function(build_consumer source_dir build_dir)
  run(${CMAKE_COMMAND} -S ${source_dir} -B ${build_dir} -G Ninja -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --build ${build_dir})
endfunction()

# The text of fenced block `index` (from 0) of README.md's section `heading`.
function(readme_block heading index result)
  file(READ ${SOURCE_DIR}/README.md text)
  string(FIND "${text}" "\n${heading}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no section ${heading}")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  foreach(skipped RANGE ${index})
    string(FIND "${text}" "\n```" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "README.md section ${heading} has no block ${index}")
    endif()
    string(SUBSTRING "${text}" ${at} -1 text)
    # Past the opening fence's line, then up to the closing fence.
    string(SUBSTRING "${text}" 1 -1 text)
    string(FIND "${text}" "\n" at)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "```" at)
    string(SUBSTRING "${text}" 0 ${at} block)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(SUBSTRING "${text}" 3 -1 text)
  endforeach()
  set(${result} "${block}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed lib/libpushplan.a include/pushplan/pushplan.h lib/cmake/pushplan/pushplanConfig.cmake bin/pushplan
        bin/pushplan-solve bin/pushplan-check bin/pushplan-view bin/pushplan-import bin/pushplan_bench bin/pushplan-run
        bin/pushplan-campaign)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the install holds no ${installed}")
  endif()
endforeach()

run(${prefix}/bin/pushplan INPUT_FILE ${SOURCE_DIR}/examples/crossing.json)
file(READ ${SOURCE_DIR}/examples/crossing.out expected)
expect_equal("the installed pushplan" "${run_output}" "${expected}")
run(${prefix}/bin/pushplan-solve -i ${SOURCE_DIR}/examples/crossing.json --quiet)
expect_equal("the installed pushplan-solve" "${run_output}" "${expected}")
# Every installed program answers --help with its usage, exit status 0.
foreach(program pushplan-solve pushplan-check pushplan-view pushplan-import pushplan_bench pushplan-run
        pushplan-campaign)
  run(${prefix}/bin/${program} --help)
  if(NOT run_output MATCHES "^usage: ${program} ")
    message(FATAL_ERROR "the installed ${program} --help printed\n${run_output}")
  endif()
endforeach()

build_consumer(${SOURCE_DIR}/examples/embed ${scratch}/embed)
run(${scratch}/embed/embed ${SOURCE_DIR}/examples/crossing.json)
file(READ ${SOURCE_DIR}/examples/embed/crossing-output.txt expected)
expect_equal("examples/embed on crossing.json" "${run_output}" "${expected}")

readme_block("## Use it from C++" 0 program)
readme_block("## Use it from C++" 1 printed)
file(MAKE_DIRECTORY ${scratch}/readme)
file(WRITE ${scratch}/readme/main.cpp "${program}")
file(COPY ${SOURCE_DIR}/examples/embed/CMakeLists.txt DESTINATION ${scratch}/readme)
build_consumer(${scratch}/readme ${scratch}/readme/build)
run(${scratch}/readme/build/embed)
expect_equal("the README's C++ example" "${run_output}" "${printed}")
file(REMOVE_RECURSE ${scratch})
