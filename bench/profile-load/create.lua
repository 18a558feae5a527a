-- Creations only; each answer's account (id and secret) goes to accounts-<thread>.txt for mix.lua.
local counter = 0
local threads = {}

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
  table.insert(threads, thread)
end

function init(args)
  game = os.getenv("KOBAR_GAME")
  out = io.open((os.getenv("KOBAR_ACCOUNTS") or "accounts") .. "-" .. id .. ".txt", "a")
  body = "gameId=" .. game
  path = "/apps/" .. game .. "/user"
end

function request()
  return wrk.format("POST", path, {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end

function response(status, headers, body)
  if status == 200 and out then
    local user = body:match('"userId":"(%x+)"')
    local secret = body:match('"secret":"(%x+)"')
    if user and secret then out:write(user, " ", secret, "\n") out:flush() end
  end
end
