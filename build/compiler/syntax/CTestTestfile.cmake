# CMake generated Testfile for 
# Source directory: /work/main/compiler/syntax
# Build directory: /work/main/build/compiler/syntax
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/compiler/syntax/syntax_tests[1]_include.cmake")
