# verify and rename over a collection of plain, SMD, zipped and 7z images, against one DAT in
# all three forms, run as a user runs them.
find_package(nlohmann_json CONFIG REQUIRED)
add_executable(test_e2e_collection_cli ${CMAKE_CURRENT_LIST_DIR}/collection_cli_test.cpp)
target_link_libraries(test_e2e_collection_cli PRIVATE vantorel_engine GTest::gtest GTest::gtest_main
  nlohmann_json::nlohmann_json)
target_compile_definitions(test_e2e_collection_cli PRIVATE VANTOREL_CLI_PATH="$<TARGET_FILE:vantorel-cli>")
add_dependencies(test_e2e_collection_cli vantorel-cli)
vantorel_shared_pch(gtest_e2e test_e2e_collection_cli ${VANTOREL_GTEST_PCH})
gtest_discover_tests(test_e2e_collection_cli TEST_PREFIX e2e. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS e2e)
