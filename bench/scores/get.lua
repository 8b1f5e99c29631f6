-- get.lua -- wrk: reads one top-100 list (the path comes on the command line).
dofile(os.getenv("SCORES_BENCH_DIR") .. "/report.lua")
