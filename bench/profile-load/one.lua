-- One kind of request, again and again: KOBAR_ONE is "create" or a leaderboard query ("offset=N&limit=10").
function init(args)
  game = os.getenv("KOBAR_GAME")
  one = os.getenv("KOBAR_ONE")
end

function request()
  if one == "create" then
    return wrk.format("POST", "/apps/" .. game .. "/user", {["Content-Type"] = "application/x-www-form-urlencoded"},
                      "gameId=" .. game)
  end
  return wrk.format("GET", "/apps/score/" .. game .. "?" .. one)
end

done = function(summary, latency, requests)
  local errors = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.timeout
  io.write(string.format("RESULT %.0f %.2f %.2f %d\n", summary.requests / (summary.duration / 1e6),
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000, errors))
end
