"""Real pointer input for the window: X events through XTEST (xdotool), as a mouse sends them,
at a hand's speed. Points are the page's client coordinates; the window's place on the X screen
is found once by moving the pointer and reading where the page saw it."""
import subprocess
import time

# A hand's pace: 30 pointer moves a second.
STEP_S = 1 / 30
LEFT, MIDDLE, RIGHT, WHEEL_UP, WHEEL_DOWN = 1, 2, 3, 4, 5

WATCH = """
window.__xpointer = null;
addEventListener('pointermove', (e) => { window.__xpointer = [e.clientX, e.clientY]; }, {capture: true});
"""
SEEN = "return window.__xpointer;"


def xdotool(*steps):
    """One xdotool call running its chained steps in order (`sleep` steps included)."""
    subprocess.run(["xdotool", *[str(s) for s in steps]], check=True, capture_output=True)


class XPointer:
    """The X pointer over the driven window."""

    def __init__(self, driven):
        self.driven = driven
        self.offset = None
        self.locate()

    def locate(self):
        """Finds the offset from the page's client coordinates to the X screen's."""
        self.driven.js(WATCH)
        probe = (400, 300)
        for _ in range(20):
            xdotool("mousemove", probe[0], probe[1], "sleep", 0.05, "mousemove", probe[0] + 1, probe[1] + 1)
            time.sleep(0.1)
            seen = self.driven.js(SEEN)
            if seen:
                self.offset = (probe[0] + 1 - round(seen[0]), probe[1] + 1 - round(seen[1]))
                return self.offset
        raise AssertionError("the page never saw the X pointer")

    def screen(self, x, y):
        return int(round(x + self.offset[0])), int(round(y + self.offset[1]))

    def move(self, x, y):
        xdotool("mousemove", *self.screen(x, y))

    def glide(self, x, y, to_x, to_y, steps, step_s=STEP_S):
        """Moves from one point to another in even steps at the given pace (the button state as it is)."""
        xdotool(*self._glide_steps(x, y, to_x, to_y, steps, step_s))

    def _glide_steps(self, x, y, to_x, to_y, steps, step_s):
        out = ["mousemove", *self.screen(x, y)]
        for i in range(1, steps + 1):
            out += ["sleep", step_s, "mousemove", *self.screen(x + (to_x - x) * i / steps, y + (to_y - y) * i / steps)]
        return out

    def drag(self, x, y, dx, dy, steps=30, button=LEFT, step_s=STEP_S, hold_s=0.0, settle_s=0.05):
        """Presses at a point soon after arriving, moves by (dx, dy) in steps at a hand's pace, holds
        still for hold_s and releases: a drag as a mouse sends it."""
        sx, sy = self.screen(x, y)
        out = ["mousemove", sx, sy, "sleep", settle_s, "mousedown", button]
        out += self._glide_steps(x, y, x + dx, y + dy, steps, step_s)[3:]
        if hold_s:
            out += ["sleep", hold_s]
        out += ["mouseup", button]
        xdotool(*out)

    def click(self, x, y, button=LEFT, after_s=0.1, glide_from=None):
        """Arrives at a point (gliding from another in a few steps, if given) and clicks after_s later."""
        out = self._glide_steps(*glide_from, x, y, 6, STEP_S) if glide_from else ["mousemove", *self.screen(x, y)]
        xdotool(*out, "sleep", after_s, "click", button)

    def wheel(self, x, y, notches):
        """Wheel notches over a point: negative turns up (zooms in), positive down (zooms out)."""
        button = WHEEL_UP if notches < 0 else WHEEL_DOWN
        out = ["mousemove", *self.screen(x, y)]
        for _ in range(abs(notches)):
            out += ["click", button, "sleep", STEP_S]
        xdotool(*out)
