#!/usr/bin/python3
"""What a screen reader sees of the editor: every control it can reach must have a name.

Starts a private D-Bus session, an Xvfb display and the editor with Qt's AT-SPI bridge on and
a fresh HOME, opens the other windows with the editor's keys (M, S, Q, C, CTRL+N, CTRL+T; the
modal ones are walked while open and closed with ESC), and walks the accessibility tree of the
application "pixlorn" after each step. Prints every node that takes focus, or is a button, and
has no name with a letter in it (a combo box, which AT-SPI names by its current item, must be
labelled by something with words instead).

Usage: tools/atspi-check.py [path/to/pixlorn]      (default: build/bin/pixlorn)
Exit status: 0 all named, 1 unnamed controls found, 2 the check could not run, 77 a tool it
needs is not installed.
Needs: python3-pyatspi, at-spi2-core, dbus, xvfb, xdotool (scripts/install-deps.sh).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SYSTEM_PYTHON = "/usr/bin/python3"
MISSING_TOOL = 77
INSIDE_SESSION = "PIXLORN_ATSPI_SESSION"


def reexec_if_needed():
    """Runs again under Debian's python (which has pyatspi) and inside a D-Bus session."""
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.path.exists(
            SYSTEM_PYTHON
        ):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
        print("atspi-check: python3-pyatspi is not installed", file=sys.stderr)
        sys.exit(MISSING_TOOL)
    if os.environ.get(INSIDE_SESSION) != "1":
        for tool in ("dbus-run-session", "Xvfb", "xdotool"):
            if not shutil.which(tool):
                print("atspi-check: %s is not installed" % tool, file=sys.stderr)
                sys.exit(MISSING_TOOL)
        env = dict(os.environ)
        env[INSIDE_SESSION] = "1"
        sys.exit(
            subprocess.call(
                ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)]
                + sys.argv[1:],
                env=env,
            )
        )


reexec_if_needed()

import pyatspi  # noqa: E402

# Rows of a list, table or tree are named by what they hold, which may be a number.
ITEM_ROLES = {
    pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_TABLE_CELL,
    pyatspi.ROLE_TREE_ITEM,
    pyatspi.ROLE_MENU_ITEM,
}

BUTTON_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
}


def has_letter(text):
    return any(c.isalpha() for c in text or "")


def start_xvfb():
    """An Xvfb display of its own; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(write_end,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def find_application(timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and (app.name or "").lower() == "pixlorn" and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def describe(node):
    try:
        return "%s \"%s\"" % (node.getRoleName(), node.name or "")
    except Exception:
        return "(gone)"


def labelled_by_words(node):
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                continue
            for i in range(relation.getNTargets()):
                if has_letter(relation.getTarget(i).name):
                    return True
    except Exception:
        pass
    return False


def walk(node, path, problems, counts):
    """Checks node and everything under it; problems maps a node's path to why it fails."""
    try:
        role = node.getRole()
        name = node.name or ""
        states = node.getState()
        children = list(node)
    except Exception:
        return
    here = path + [describe(node)]
    if name.startswith("picture ") and "view" not in counts:
        counts["view"] = name
    if states.contains(pyatspi.STATE_FOCUSABLE) or role in BUTTON_ROLES:
        counts["checked"] += 1
        key = " / ".join(here)
        if role == pyatspi.ROLE_COMBO_BOX:
            if not labelled_by_words(node):
                problems[key] = "combo box without a label"
        elif role in ITEM_ROLES:
            if not name.strip():
                problems[key] = "no name"
        elif not has_letter(name):
            problems[key] = "no name"
    for child in children:
        if child is not None:
            walk(child, here, problems, counts)


def xdotool(display, *args):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(
        ["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=10
    )


def find_main_window(display, pid, timeout=10.0):
    """The X window of the editor's main window, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool(display, "search", "--onlyvisible", "--pid", str(pid), "--name", "^Pixlorn")
        windows = found.stdout.split()
        if windows:
            return windows[0]
        time.sleep(0.2)
    return None


def shown_windows(app):
    """The names of the application's windows that show."""
    names = []
    try:
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                names.append(window.name or "")
    except Exception:
        pass
    return names


def click_button(display, app, description):
    """Clicks the main window's button whose description starts with the given words, where the
    accessibility tree says it is (the About window has no key; pressing the button through
    AT-SPI would wait for the modal window to close before it answered)."""

    def find(node):
        try:
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and (
                node.description or ""
            ).strip().lower().startswith(description.lower()):
                return node
            for child in node:
                found = find(child) if child is not None else None
                if found:
                    return found
        except Exception:
            pass
        return None

    for window in app:
        if window is not None and (window.name or "").startswith("Pixlorn"):
            button = find(window)
            if button is not None:
                box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                x, y = box.x + box.width // 2, box.y + box.height // 2
                xdotool(display, "mousemove", "--sync", str(x), str(y), "click", "1")
                return True
    return False


def wait_for_windows_to_change(app, before, timeout=4.0):
    """Waits until the shown windows differ from before; returns them."""
    deadline = time.monotonic() + timeout
    shown = shown_windows(app)
    while shown == before and time.monotonic() < deadline:
        time.sleep(0.1)
        shown = shown_windows(app)
    return shown


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    editor = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bin", "pixlorn")
    if not os.access(editor, os.X_OK):
        print("atspi-check: no editor at %s (give its path)" % editor, file=sys.stderr)
        return 2
    started = time.monotonic()
    home = tempfile.mkdtemp(prefix="pixlorn-atspi-")
    xvfb = None
    app_process = None
    try:
        xvfb, display = start_xvfb()
        os.environ["DISPLAY"] = display
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ)
        env.update(
            {
                "HOME": home,
                "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                "XDG_RUNTIME_DIR": runtime,
                "DISPLAY": display,
                "QT_QPA_PLATFORM": "xcb",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_ACCESSIBILITY": "1",
            }
        )
        app_process = subprocess.Popen(
            [editor], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True
        )
        app = find_application(timeout=20)
        if app is None:
            print("atspi-check: the editor did not show up on the accessibility bus", file=sys.stderr)
            return 2

        problems = {}
        counts = {"checked": 0}
        walk(app, [], problems, counts)
        # (step, key, key that closes a modal window afterwards)
        steps = [
            ("Movie Maker", "m", None),
            ("Settings", "s", "Escape"),
            ("C source", "c", None),
            ("New picture", "ctrl+n", "Escape"),
            ("Add text", "ctrl+t", "Escape"),
            ("Info about", None, "Escape"),
        ]
        shown = shown_windows(app)
        walked = set(shown)
        print("atspi-check: at start: %s" % shown)
        main_window = find_main_window(display, app_process.pid)
        if main_window is None:
            print("atspi-check: the main window cannot be found to send it keys", file=sys.stderr)
            return 2
        for title, key, closing in steps:
            xdotool(display, "windowfocus", "--sync", main_window)
            if key:
                xdotool(display, "key", key)
            elif not click_button(display, app, title):
                print("atspi-check: no button for %s" % title, file=sys.stderr)
            opened = wait_for_windows_to_change(app, shown)
            print("atspi-check: %s (%s): %s" % (title, key, opened))
            if opened == shown:
                print("atspi-check: %s (%s) opened no window" % (title, key), file=sys.stderr)
            walk(app, [], problems, counts)
            walked.update(opened)
            shown = opened
            if closing:
                xdotool(display, "key", closing)
                shown = wait_for_windows_to_change(app, shown)
        print("atspi-check: the picture view says: %s" % counts.get("view", "(not found)"))
        for key in sorted(problems):
            print("%s: %s" % (problems[key], key))
        print(
            "atspi-check: %d windows walked, %d checks of focusable nodes and buttons, %d without a "
            "name, %.1f s" % (len(walked), counts["checked"], len(problems), time.monotonic() - started)
        )
        return 1 if problems else 0
    finally:
        if app_process is not None:
            app_process.terminate()
            try:
                app_process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                app_process.kill()
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
