# These tests run the game itself, build/kobar.
kobar_test_runs(${name} kobar)
