"""Checks of the real program that the Linux e2e tests and the Wine tests share: the command
lines that start no display and what they leave, what it logs as it starts and ends, and the key
codes and pointer positions the listeners get (TARN_TRACE_INPUT). A run is an xsession.Program:
output() is its stderr on Linux, its debugger text under Wine."""

import re

import xsession

# A star as a screenshot shows it: the sky keeps its stars faint so that the bursts outshine
# them, but each is still a white point well above the sky's own level.
def is_star(r, g, b):
    return min(r, g, b) > 25


# The start-up lines, in the order they come.
START_LINES = ["Creating window...", "Window is displayed.", "Entering message loop..."]

# xdotool key name -> the Windows virtual-key code the listeners must get.
KEY_CODES = [("w", 87), ("a", 65), ("s", 83), ("d", 68), ("p", 80), ("5", 53),
             ("Prior", 33), ("Next", 34), ("Left", 37), ("Up", 38), ("Right", 39), ("Down", 40),
             ("Shift_L", 16), ("Shift_R", 16), ("KP_0", 96), ("KP_2", 98), ("KP_4", 100),
             ("KP_6", 102), ("KP_8", 104), ("KP_9", 105), ("KP_Add", 107), ("KP_Subtract", 109)]


# The command lines that start no display: anything but the screen-saver switch alone.
DECLINING_ARGS = ([], ["/c"], ["/s "], ["/s", "x"], ["/p", "123"])


def assert_declined(test, kiva, code, said=None):
    """A run that ended without a display: exit 0, not a line written, no window, and nothing
    said (or only the one line that matches the pattern said)."""
    test.assertEqual(code, 0)
    if said is None:
        test.assertEqual(kiva.output(), "")
    else:
        test.assertEqual(kiva.output().count("\n"), 1, kiva.output())
        test.assertRegex(kiva.output(), said)
    test.assertEqual(kiva.errors(), "")
    test.assertEqual(xsession.find_windows(env=kiva.x_env()), [])


# The screen-saver switch, in either case: each shows the display.
SCREEN_SAVER_SWITCHES = ("/s", "/S")


def assert_one_instance_until_escape(test, kiva, second_instance, claim_held):
    """The display a switch showed: a second instance started meanwhile (second_instance runs
    one to its end and gives its output) ends at once without a window, the first holds its
    one-instance claim all along (claim_held), and Escape ends it the orderly way."""
    assert_in_order(test, kiva.output(), START_LINES)
    test.assertNotIn("Creating window...", second_instance())
    test.assertEqual(len(xsession.find_windows(env=kiva.x_env())), 1)
    test.assertTrue(kiva.running())
    test.assertTrue(claim_held(), "the claim was free while an instance ran")
    kiva.key("Escape")
    test.assertEqual(kiva.wait(timeout=15), 0)
    assert_in_order(test, kiva.output(), START_LINES + ["Exited message loop."])
    test.assertEqual(kiva.errors(), "")
    test.assertEqual(xsession.find_windows(env=kiva.x_env()), [])


def assert_in_order(test, text, lines):
    position = 0
    for line in lines:
        found = text.find(line, position)
        test.assertNotEqual(found, -1, f"{line!r} missing or out of order in:\n{text}")
        position = found + len(line)


def assert_key_codes(test, kiva):
    """Each key of KEY_CODES, pressed and released, reaches the listeners as a down (1) and an
    up (2) of its code, one subtest a key."""
    for name, code in KEY_CODES:
        with test.subTest(key=name):
            mark = kiva.mark()
            kiva.key(name)
            kiva.wait_output(f"input: key 1 {code}\n", timeout=5, since=mark)
            kiva.wait_output(f"input: key 2 {code}\n", timeout=5, since=mark)


def pointer_xs(text):
    """The x of every pointer position logged, in order."""
    return [int(x) for x in re.findall(r"input: pointer (-?\d+) -?\d+", text)]
