add_test([=[Tokenizer.Smoke]=]  /work/main/build/compiler/syntax/syntax_tests [==[--gtest_filter=Tokenizer.Smoke]==] --gtest_also_run_disabled_tests)
set_tests_properties([=[Tokenizer.Smoke]=]  PROPERTIES WORKING_DIRECTORY /work/main/build/compiler/syntax SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==] ENVIRONMENT [==[ZB_SOURCE_DIR=/work/main]==])
set(  syntax_tests_TESTS Tokenizer.Smoke)
