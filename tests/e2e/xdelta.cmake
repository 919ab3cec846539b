# xdelta patches made by xdelta3 itself, applied by vantorel-cli and compared with xdelta3's
# own result; skipped where xdelta3 is not installed.
add_test(NAME e2e.xdelta.cli
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/xdelta_cli.sh $<TARGET_FILE:vantorel-cli> none lzma djw fgk)
set_tests_properties(e2e.xdelta.cli PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77)
