-- The game's request mix over kept connections: of every 20 requests, 2 creations (new players'
-- first launch), 8 logins (every launch), 8 score uploads (after a victory) and 2 leaderboard
-- pages anywhere on the board. Accounts come from the files create.lua wrote.
local accounts = {}

function init(args)
  game = os.getenv("KOBAR_GAME")
  local prefix = os.getenv("KOBAR_ACCOUNTS") or "accounts"
  for i = 0, 63 do
    local f = io.open(prefix .. "-" .. i .. ".txt", "r")
    if f then
      for line in f:lines() do
        local user, secret = line:match("(%x+) (%x+)")
        if user then table.insert(accounts, {user, secret}) end
      end
      f:close()
    end
  end
  board = tonumber(os.getenv("KOBAR_BOARD") or "1000")
  math.randomseed(os.time() + (tonumber(tostring({}):sub(8), 16) or 0))
  form = {["Content-Type"] = "application/x-www-form-urlencoded"}
  n = 0
end

function request()
  n = n + 1
  local slot = n % 20
  if slot < 2 or #accounts == 0 then
    return wrk.format("POST", "/apps/" .. game .. "/user", form, "gameId=" .. game)
  end
  local a = accounts[math.random(#accounts)]
  local headers = {["Content-Type"] = form["Content-Type"], ["Authorization"] = "Bearer " .. a[2]}
  if slot < 10 then
    return wrk.format("POST", "/apps/user/login", headers, "userId=" .. a[1])
  elseif slot < 18 then
    return wrk.format("POST", "/apps/score/" .. game, headers, "score=" .. math.random(0, 100000))
  end
  return wrk.format("GET", "/apps/score/" .. game .. "?offset=" .. math.random(0, board) .. "&limit=10")
end

done = function(summary, latency, requests)
  local errors = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.timeout
  io.write(string.format("RESULT %.0f %.2f %.2f %d\n", summary.requests / (summary.duration / 1e6),
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000, errors))
end
