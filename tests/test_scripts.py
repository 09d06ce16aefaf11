"""The argument handling of scripts/test.sh: what it refuses, it refuses before anything is set up
or built."""
import os
import pathlib
import shutil
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent
USAGE = "usage: bash scripts/test.sh [--only PART[,PART...]] [pytest arguments]; parts: compiled tsan sdk python asan"
# What the stand-in setup of `test_script` says and ends with.
SETUP_STARTED, SETUP_CODE = "setup started", 97


@pytest.fixture
def test_script(tmp_path):
    """scripts/test.sh in a tree of its own whose setup only says that it started and fails: an
    argument the script lets through reaches that setup instead of a build."""
    scripts = tmp_path / "scripts"
    scripts.mkdir()
    shutil.copy(ROOT / "scripts" / "test.sh", scripts / "test.sh")
    (scripts / "setup.sh").write_text(f'echo "{SETUP_STARTED}" >&2\nexit {SETUP_CODE}\n')
    return scripts / "test.sh"


def run_test_script(script, args):
    env = {name: value for name, value in os.environ.items() if name not in ("LD_PRELOAD", "ZEL_SKIP_ASAN")}
    return subprocess.run(["bash", str(script), *args], capture_output=True, text=True, timeout=120, env=env)


@pytest.mark.parametrize("args, message", [
    (["--only", "nothing"], "there is no part 'nothing'"),
    # A space inside the list is part of a name, as any other character.
    (["--only", "python asan"], "there is no part 'python asan'"),
    (["--only=python asan"], "there is no part 'python asan'"),
    (["--only", "python, asan"], "there is no part ' asan'"),
    (["--only", " python"], "there is no part ' python'"),
    # `--only` comes first or not at all.
    (["-k", "depth", "--only", "python"], "--only comes first"),
    (["-x", "--only=python"], "--only comes first"),
    (["--only", "python", "--only", "asan"], "--only comes first"),
    (["--only=python", "-k", "depth", "--only=asan"], "--only comes first"),
], ids=["unknown", "space", "space-joined", "comma-space", "leading-space", "after-pytest-arguments",
        "joined-after-pytest-arguments", "twice", "twice-joined"])
def test_bad_arguments_are_refused_before_anything_is_set_up(test_script, args, message):
    result = run_test_script(test_script, args)
    assert (result.returncode, SETUP_STARTED in result.stderr) == (2, False), result.stderr
    assert message in result.stderr and USAGE in result.stderr, result.stderr


@pytest.mark.parametrize("args", [
    [], ["--only", "python"], ["--only", "compiled,tsan"], ["--only=python,asan", "-k", "depth"], ["-k", "depth"],
], ids=["none", "one-part", "two-parts", "joined-with-pytest-arguments", "pytest-arguments"])
def test_good_arguments_go_on_to_the_setup(test_script, args):
    result = run_test_script(test_script, args)
    assert (result.returncode, SETUP_STARTED in result.stderr) == (SETUP_CODE, True), result.stderr
