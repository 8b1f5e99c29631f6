#!/usr/bin/python3
# run_e2e.py -- runs one end-to-end test: run_e2e.py FILE TEST, or lists them: run_e2e.py --list FILE.
#
# A test file is a Python module whose functions named test_<name> each take
# no arguments and raise on failure (snuff_e2e.Failure / AssertionError) or
# snuff_e2e.Skip when they cannot run here. Exit status: 0 passed, 1 failed,
# 77 skipped.
import importlib.util
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import snuff_e2e  # noqa: E402


def load(path):
    module_info = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(module_info)
    module_info.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        module = load(argv[2])
        print(";".join(name[5:] for name in dir(module) if name.startswith("test_")))
        return 0
    if len(argv) != 3:
        print("usage: run_e2e.py FILE TEST | --list FILE", file=sys.stderr)
        return 2
    test = getattr(load(argv[1]), "test_" + argv[2])
    try:
        test()
    except snuff_e2e.Skip as reason:
        print("skipped:", reason)
        return 77
    except Exception:
        traceback.print_exc()
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
