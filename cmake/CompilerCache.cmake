# SPDX-License-Identifier: GPL-3.0-or-later
# Every compile goes through ccache where it is installed (scripts/deps.sh
# installs it). Its cache is the user's (~/.cache/ccache), shared by every
# build folder and every clone on the machine: paths under the source tree
# are hashed relative to the build folder, and the working directory, which
# -g writes into the object, is left out of the hash, so that a fresh clone
# in another folder, as CI makes, reuses what an earlier clone compiled.
option(CORVANE_CCACHE "Compile through ccache when it is installed" ON)
if(CORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(CORVANE_CCACHE_PROGRAM ccache)
  if(CORVANE_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1 ${CORVANE_CCACHE_PROGRAM})
  endif()
endif()

# Qt Test gives every test the absolute paths of its source and build
# folders (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR), so no test object
# of one clone could serve another. They only serve QFINDTESTDATA, which no
# test uses: the tests are left without them.
get_target_property(corvane_qttest_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER corvane_qttest_definitions EXCLUDE REGEX "^QT_TESTCASE_(SOURCE|BUILD)DIR=")
set_target_properties(Qt6::Test PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS "${corvane_qttest_definitions}")
