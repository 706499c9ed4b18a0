add_test([=[DoubleFormat.UsesShortestDigitsAndTheExponentRule]=]  /work/main/build/common/common_tests [==[--gtest_filter=DoubleFormat.UsesShortestDigitsAndTheExponentRule]==] --gtest_also_run_disabled_tests)
set_tests_properties([=[DoubleFormat.UsesShortestDigitsAndTheExponentRule]=]  PROPERTIES WORKING_DIRECTORY /work/main/build/common SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==] ENVIRONMENT [==[ZB_SOURCE_DIR=/work/main]==])
set(  common_tests_TESTS DoubleFormat.UsesShortestDigitsAndTheExponentRule)
