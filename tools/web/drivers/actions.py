"""The W3C input actions (pointer and key sequences) that WebDriver and WebDriver BiDi share:
Firefox's and WebKit's drivers send the same lists, each over its own protocol (`_perform`)."""

# WebDriver's codes for the keys the game reads.
KEYS = {"Escape": "\ue00c", "Backspace": "\ue003", "Enter": "\ue007", "F11": "\ue03b"}


class W3CActions:
    """Touch, stroke, click and key for a driver whose `_perform(actions)` sends one list of
    input sources."""

    def _perform(self, actions):
        raise NotImplementedError

    def _pointer(self, kind, actions):
        self._perform([{"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
                        "actions": actions}])

    @staticmethod
    def _to(x, y, duration=0):
        return {"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport",
                "duration": int(duration)}

    def touch_down(self, x, y):
        self._pointer("touch", [self._to(x, y), {"type": "pointerDown", "button": 0}])

    def touch_move(self, x, y):
        self._pointer("touch", [self._to(x, y)])

    def touch_up(self):
        self._pointer("touch", [{"type": "pointerUp", "button": 0}])

    def stroke(self, points):
        """The whole stroke in one message, so the browser keeps its pace."""
        (start, x, y), rest = points[0], points[1:]
        actions = [self._to(x, y), {"type": "pointerDown", "button": 0}]
        last = start
        for at, x, y in rest:
            actions.append(self._to(x, y, duration=max(0, (at - last) * 1000)))
            last = at
        actions.append({"type": "pointerUp", "button": 0})
        self._pointer("touch", actions)

    def click(self, at):
        self._pointer("mouse", [self._to(*at), {"type": "pointerDown", "button": 0},
                                {"type": "pause", "duration": 50},
                                {"type": "pointerUp", "button": 0}])

    def key(self, name, code):
        value = KEYS.get(name, name)
        self._perform([{"type": "key", "id": "keyboard",
                        "actions": [{"type": "keyDown", "value": value},
                                    {"type": "keyUp", "value": value}]}])
