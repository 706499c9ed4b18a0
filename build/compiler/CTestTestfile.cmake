# CMake generated Testfile for 
# Source directory: /work/main/compiler
# Build directory: /work/main/build/compiler
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("syntax")
