-- post.lua -- wrk: posts scores of every size to the score service, and prints exact percentiles.
local counter = 0
request = function()
  counter = counter + 1
  local body = string.format('{"name":"Bench %d","score":%d,"stage":%d,"difficulty":"normal"}',
                             counter % 100000, math.random(1, 100000), math.random(1, 50))
  return wrk.format("POST", "/v1/scores", {["Content-Type"] = "application/json"}, body)
end
dofile(os.getenv("SCORES_BENCH_DIR") .. "/report.lua")
