# The report's code is tested in-process, and the built tool, build/kobar-balance, is run as well.
target_link_libraries(${name} PRIVATE balance_core)
kobar_test_runs(${name} kobar-balance)
