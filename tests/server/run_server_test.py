#!/usr/bin/python3
# run_server_test.py -- runs one score-service test: run_server_test.py FILE TEST, or lists them: --list FILE.
#
# A test file's functions named test_<name> take no arguments and raise on
# failure, or scores_harness.Skip when they cannot run here. Exit status:
# 0 passed, 1 failed, 77 skipped.
import importlib.util
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scores_harness  # noqa: E402


def load(path):
    module_info = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(module_info)
    module_info.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        module = load(argv[2])
        print(";".join(sorted(name[5:] for name in dir(module) if name.startswith("test_"))))
        return 0
    if len(argv) != 3:
        print("usage: run_server_test.py FILE TEST | --list FILE", file=sys.stderr)
        return 2
    test = getattr(load(argv[1]), "test_" + argv[2])
    try:
        test()
    except scores_harness.Skip as reason:
        print("skipped:", reason)
        return scores_harness.SKIP
    except Exception:
        traceback.print_exc()
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
