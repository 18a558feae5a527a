# These tests run the built tool, build/kobar-preview.
kobar_test_runs(${name} kobar-preview)
