# SPDX-License-Identifier: GPL-3.0-or-later
# Links with lld where the compiler can use it (scripts/deps.sh installs
# it): it links the hundred or so programs of a build, most of them tests,
# about four times faster than the default linker. That counts in CI, where
# the compiles come from the compiler cache and the links do not.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CORVANE_LINKER_LLD)
if(CORVANE_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()
