# These tests start the real server, build/profile-server.
kobar_test_runs(${name} profile-server)
# The tests speak to the server through curl themselves (the engine may open it only at run time).
list(APPEND kobar_test_links kobar::CURL)
