# These tests start the real server, build/profile-server.
kobar_test_runs(${name} profile-server)
