"""Shared steps of the end-to-end journeys.

A journey starts the built application on a display of its own (Xvfb with
openbox), with a private session bus and accessibility bus and a private home,
and drives it only through the accessibility tree and real input events.
When a step fails, the display, the app's output and the accessibility tree
are kept in the build folder under journey-failures/<journey>/.
"""
import contextlib
import ctypes
import glob
import os
import re
import resource
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import zlib

DEFAULT_TIMEOUT = 30.0


class StepFailed(AssertionError):
    pass


class _Pointer:
    """The pointer driven through XTest, each click's move, presses and releases sent
    in one write. The server itself waits between the clicks of a double click: a
    client sleeping there can wake so late on a loaded machine that the second press
    is stamped past the double-click interval. With no wait at all, a second press
    now and then reached the window manager's grab of the first and was lost.
    A drag's moves and button changes go one at a time, each played by the server
    before the call returns, in the order sent."""

    CLICK_SPACING_MS = 100

    def __init__(self, display):
        self.x11 = ctypes.CDLL('libX11.so.6')
        self.xtst = ctypes.CDLL('libXtst.so.6')
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise StepFailed(f'cannot open display {display} for the pointer')

    def click(self, x, y, button, count):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        for i in range(count):
            self.xtst.XTestFakeButtonEvent(self.display, button, True, self.CLICK_SPACING_MS if i else 0)
            self.xtst.XTestFakeButtonEvent(self.display, button, False, 0)
        # Queued by Xlib until here; the server has played them all when this returns.
        self.x11.XSync(self.display, False)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, False)

    def button(self, button, down):
        self.xtst.XTestFakeButtonEvent(self.display, button, down, 0)
        self.x11.XSync(self.display, False)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def wait_until(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.1, describe=None):
    """Calls probe until it returns something truthy; raises StepFailed naming what,
    and what describe() then tells of the state that was read."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except StepFailed:
            raise
        except Exception as error:  # a control may vanish while it is read
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            if describe is not None:
                try:
                    detail += f"; {describe()}"
                except Exception as error:
                    detail += f"; unreadable: {error!r}"
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def _run(args, env, check=True, **kw):
    return subprocess.run(args, env=env, check=check, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=60, **kw)


def _allow_core_files():
    _, most = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (most, most))


# ---------------------------------------------------------------- display

def read_xwd(path):
    """Reads the Xvfb frame buffer (XWD, 24/32 bits) as (width, height, rows of RGB bytes)."""
    with open(path, 'rb') as f:
        data = f.read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        raise StepFailed(f'unexpected frame buffer depth {bits_per_pixel}')
    offset = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        if byte_order == 0:  # LSB first: B G R X
            rgb = bytearray(width * 3)
            rgb[0::3] = line[2::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[0::4]
        else:
            rgb = bytearray(width * 3)
            rgb[0::3] = line[1::4]
            rgb[1::3] = line[2::4]
            rgb[2::3] = line[3::4]
        rows.append(bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b''.join(b'\x00' + row for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 6)))
        f.write(chunk(b'IEND', b''))


def write_pdf(path, page_texts):
    """Writes a small PDF with one line of text on each page."""
    objects = ['<< /Type /Catalog /Pages 2 0 R >>', None,
               '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>']
    kids = []
    for text in page_texts:
        stream = f'BT /F1 24 Tf 72 700 Td ({text}) Tj ET'
        objects.append(f'<< /Length {len(stream)} >>\nstream\n{stream}\nendstream')
        objects.append(f'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] '
                       f'/Resources << /Font << /F1 3 0 R >> >> /Contents {len(objects)} 0 R >>')
        kids.append(f'{len(objects)} 0 R')
    objects[1] = f'<< /Type /Pages /Kids [{" ".join(kids)}] /Count {len(kids)} >>'
    out = bytearray(b'%PDF-1.4\n')
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f'{number} 0 obj\n{body}\nendobj\n'.encode('latin-1')
    xref = len(out)
    out += f'xref\n0 {len(objects) + 1}\n0000000000 65535 f \n'.encode('latin-1')
    for offset in offsets:
        out += f'{offset:010d} 00000 n \n'.encode('latin-1')
    out += f'trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n'.encode('latin-1')
    with open(path, 'wb') as f:
        f.write(out)


def write_damaged_pdf(path, pages, broken_references):
    """Writes a damaged PDF whose first page names as fonts objects that its cross
    references place in a damaged object stream: poppler parses the stream again
    for each of them, without asking whether to stop, so the page takes seconds per
    thousand references. The other pages are sound."""
    first_page = 4
    first_placed = first_page + 2 * pages
    cross_references = first_placed + broken_references
    # The header's last pair goes backwards: the stream is refused only once all are read.
    header = ''.join(f'{i} {i * 3} ' for i in range(30000)) + '1 0 '
    kids = ' '.join(f'{first_page + 2 * i} 0 R' for i in range(pages))
    fonts = ' '.join(f'/X{i} {first_placed + i} 0 R' for i in range(broken_references))
    objects = ['<< /Type /Catalog /Pages 2 0 R >>', f'<< /Type /Pages /Kids [{kids}] /Count {pages} >>',
               f'<< /Type /ObjStm /N 30001 /First {len(header)} /Length {len(header)} >>\nstream\n{header}\nendstream']
    for i in range(pages):
        content = 'BT /X0 12 Tf (a) Tj ET' if i == 0 else f'BT /F1 24 Tf 72 700 Td (Page {i + 1}) Tj ET'
        resources = (f'/Font << {fonts} >>' if i == 0
                     else '/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>')
        objects.append(f'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << {resources} >> '
                       f'/Contents {first_page + 2 * i + 1} 0 R >>')
        objects.append(f'<< /Length {len(content)} >>\nstream\n{content}\nendstream')
    out = bytearray(b'%PDF-1.7\n')
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f'{number} 0 obj\n{body}\nendobj\n'.encode('latin-1')
    table = len(out)
    rows = bytes([0, 0, 0, 0, 0, 255, 255])
    rows += b''.join(bytes([1]) + offset.to_bytes(4, 'big') + bytes(2) for offset in offsets)
    rows += b''.join(bytes([2]) + (3).to_bytes(4, 'big') + i.to_bytes(2, 'big') for i in range(broken_references))
    rows += bytes([1]) + table.to_bytes(4, 'big') + bytes(2)
    out += (f'{cross_references} 0 obj\n<< /Type /XRef /Size {cross_references + 1} /W [1 4 2] /Root 1 0 R '
            f'/Length {len(rows)} >>\nstream\n').encode('latin-1') + rows
    out += f'\nendstream\nendobj\nstartxref\n{table}\n%%EOF\n'.encode('latin-1')
    with open(path, 'wb') as f:
        f.write(out)


def relative_luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast_ratio(a, b):
    la, lb = sorted((relative_luminance(a), relative_luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class AnswerTimes:
    """Asks the app a trivial question over the accessibility bus every quarter
    second, from a thread and a bus connection of its own, and keeps how long each
    answer took: the app answers on its main thread, so a long answer is a window
    that held. Used as a context around the steps it watches."""

    INTERVAL = 0.25

    def __init__(self, journey):
        self.journey = journey
        self.times = []
        self._stop = None
        self._thread = None

    def _app_bus_name(self, bus):
        from gi.repository import GLib
        names = bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'ListNames',
                              None, GLib.VariantType('(as)'), 0, 10000, None).unpack()[0]
        for name in names:
            if not name.startswith(':'):
                continue
            try:
                pid = bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                                    'GetConnectionUnixProcessID', GLib.Variant('(s)', (name,)),
                                    GLib.VariantType('(u)'), 0, 10000, None).unpack()[0]
            except Exception:
                continue
            if pid == self.journey.app_pid:
                return name
        return None

    def _watch(self):
        from gi.repository import Gio, GLib
        bus = Gio.DBusConnection.new_for_address_sync(
            self.journey.a11y_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        pid, name = None, None
        while not self._stop.is_set():
            # A relaunched app is a new process with a new name on the bus; between
            # the two there is none to ask.
            if pid != self.journey.app_pid or name is None:
                pid = self.journey.app_pid
                name = self._app_bus_name(bus)
                if name is None:
                    self._stop.wait(self.INTERVAL)
                    continue
            began = time.monotonic()
            try:
                bus.call_sync(name, '/org/a11y/atspi/accessible/root', 'org.freedesktop.DBus.Properties', 'Get',
                              GLib.Variant('(ss)', ('org.a11y.atspi.Accessible', 'ChildCount')), None, 0, 120000, None)
            except Exception:
                name = None
                continue
            self.times.append(time.monotonic() - began)
            self._stop.wait(self.INTERVAL)

    def __enter__(self):
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(timeout=130)
        return False

    @property
    def longest(self):
        return max(self.times, default=0.0)


# ---------------------------------------------------------------- journey

class Journey:
    """One journey: its environment, the running app and the failure report."""

    def __init__(self, name):
        self.name = name
        self.app_binary = os.environ.get('QUILLSTEAD_APP') or os.path.join(
            os.path.dirname(__file__), '..', '..', 'build', 'bin', 'quillstead')
        self.artifacts = os.path.join(
            os.environ.get('JOURNEY_ARTIFACTS') or os.path.join(os.path.dirname(self.app_binary), '..', 'journey-failures'),
            name)
        self.root = tempfile.mkdtemp(prefix=f'qj-{name[:12]}-')
        self.home = os.path.join(self.root, 'home')
        self.fbdir = os.path.join(self.root, 'fb')
        self.app_log = os.path.join(self.root, 'app.log')
        self.processes = []
        self.app = None
        self.app_pid = None
        self.current_step = '(setting up)'
        self.expected_failures = []
        self.env = None
        self.pointer = None
        self.started = time.monotonic()

    # -- context

    def __enter__(self):
        shutil.rmtree(self.artifacts, ignore_errors=True)
        try:
            self._start_session()
        except Exception:
            self._fail(sys.exc_info())
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and not issubclass(kind, SystemExit):
            self._fail((kind, value, tb))
        self._teardown()
        shutil.rmtree(self.root, ignore_errors=True)
        for reason in self.expected_failures:
            print(f'[{self.name}] expected failure: {reason}')
        print(f'[{self.name}] passed in {time.monotonic() - self.started:.1f} s')
        return False

    @contextlib.contextmanager
    def step(self, name):
        self.current_step = name
        began = time.monotonic()
        print(f'[{self.name}] step: {name}', flush=True)
        yield
        print(f'[{self.name}]   done in {time.monotonic() - began:.1f} s', flush=True)

    @contextlib.contextmanager
    def expected_to_fail(self, reason):
        """A check of a known fault that is not mended yet: a failure is reported, not fatal.
        A pass fails the journey, so the mark goes once the fault is mended."""
        try:
            yield
        except (StepFailed, AssertionError) as error:
            self.expected_failures.append(f'{self.current_step}: {reason} ({error})')
        else:
            raise StepFailed(f'UNEXPECTED PASS: {reason} -- the fault is mended: make it a real check')

    def check(self, condition, message):
        if not condition:
            raise StepFailed(message)

    # -- environment

    def _spawn(self, args, **kw):
        proc = subprocess.Popen(args, env=self.env, **kw)
        self.processes.append(proc)
        return proc

    def _start_session(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(('QT_', 'DBUS_', 'XDG_', 'AT_SPI', 'WAYLAND', 'GOOGLE_DRIVE'))}
        runtime = os.path.join(self.root, 'runtime')
        for d in (self.home, self.fbdir, runtime, os.path.join(self.root, 'tmp')):
            os.makedirs(d, mode=0o700)
        env.update({
            'HOME': self.home,
            'XDG_CONFIG_HOME': os.path.join(self.home, '.config'),
            'XDG_DATA_HOME': os.path.join(self.home, '.local', 'share'),
            'XDG_CACHE_HOME': os.path.join(self.home, '.cache'),
            'XDG_STATE_HOME': os.path.join(self.home, '.local', 'state'),
            'XDG_RUNTIME_DIR': runtime,
            'TMPDIR': os.path.join(self.root, 'tmp'),
            'LANG': 'C.UTF-8',
            'LC_ALL': 'C.UTF-8',
            'NO_AT_BRIDGE': '0',
            # The fonts scripts/setup installs and no others, as in the unit tests.
            'FONTCONFIG_FILE': os.path.abspath(os.path.join(os.path.dirname(__file__), '..', 'support', 'fonts.conf')),
        })
        env.pop('FONTCONFIG_PATH', None)
        env.pop('DISPLAY', None)
        self.env = env

        for tool in ('Xvfb', 'openbox', 'dbus-daemon', 'xdotool', 'dbus-send'):
            if not shutil.which(tool):
                raise StepFailed(f'{tool} is not installed: run scripts/setup')
        launcher = '/usr/libexec/at-spi-bus-launcher'
        if not os.path.exists(launcher):
            raise StepFailed('at-spi-bus-launcher is not installed: run scripts/setup')

        read_fd, write_fd = os.pipe()
        # No key auto-repeat: xdotool descheduled between a press and its release on a loaded
        # machine would otherwise have the server repeat the key.
        self._spawn(['Xvfb', '-displayfd', str(write_fd), '-screen', '0', '1600x1000x24',
                     '-nolisten', 'tcp', '-fbdir', self.fbdir, '-noreset', '-r'],
                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise StepFailed('Xvfb did not start')
        env['DISPLAY'] = f':{display}'

        bus = self._spawn(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                          stdout=subprocess.PIPE, stderr=open(os.path.join(self.root, 'bus.log'), 'w'), text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise StepFailed('the session bus did not start')
        env['DBUS_SESSION_BUS_ADDRESS'] = address

        self._spawn(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until('the window manager', lambda: _run(['xdotool', 'get_desktop'], env, check=False).returncode == 0)

        # Asking for the address starts the bus launcher through the session bus.
        def a11y_address():
            out = _run(['dbus-send', '--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus',
                        'org.a11y.Bus.GetAddress'], env, check=False)
            found = re.search(r'string "([^"]+)"', out.stdout) if out.returncode == 0 else None
            return found.group(1) if found else None
        self.a11y_address = wait_until('the accessibility bus (at-spi-bus-launcher)', a11y_address)
        _run(['dbus-send', '--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus',
              'org.freedesktop.DBus.Properties.Set', 'string:org.a11y.Status', 'string:IsEnabled',
              'variant:boolean:true'], env)

        # The client library reads the bus from this process's environment.
        os.environ['DBUS_SESSION_BUS_ADDRESS'] = address
        os.environ['DISPLAY'] = env['DISPLAY']
        import gi
        gi.require_version('Atspi', '2.0')
        from gi.repository import Atspi
        import pyatspi
        self.Atspi = Atspi
        self.pyatspi = pyatspi
        Atspi.set_timeout(20000, 60000)

    def _teardown(self):
        self.quit(force=True)
        if self.pointer is not None:
            self.pointer.close()
        for proc in reversed(self.processes):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self.processes):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def _fail(self, exc_info):
        os.makedirs(self.artifacts, exist_ok=True)
        report = [f'journey "{self.name}" failed at step: {self.current_step}',
                  ''.join(traceback.format_exception(*exc_info))]
        try:
            self.screenshot(os.path.join(self.artifacts, 'screen.png'))
        except Exception as error:
            report.append(f'no screenshot: {error!r}')
        try:
            with open(os.path.join(self.artifacts, 'accessibility-tree.txt'), 'w') as f:
                f.write(self.dump_tree())
        except Exception as error:
            report.append(f'no accessibility tree: {error!r}')
        if os.path.exists(self.app_log):
            shutil.copy(self.app_log, os.path.join(self.artifacts, 'app-output.txt'))
        self._keep_core_files(report)
        with open(os.path.join(self.artifacts, 'failure.txt'), 'w') as f:
            f.write('\n'.join(report))
        print('\n'.join(report), file=sys.stderr)
        print(f'[{self.name}] FAILED at step "{self.current_step}"; screen, app output and '
              f'accessibility tree kept in {os.path.abspath(self.artifacts)}', file=sys.stderr)
        self._teardown()
        shutil.rmtree(self.root, ignore_errors=True)
        os._exit(1)

    def _keep_core_files(self, report):
        """Moves the app's core files (it starts in HOME) to the failure folder, each
        with the backtrace of every thread beside it."""
        for number, core in enumerate(sorted(glob.glob(os.path.join(self.home, 'core*')))):
            kept = os.path.join(self.artifacts, os.path.basename(core))
            shutil.move(core, kept)
            trace = os.path.join(self.artifacts, f'backtrace-{number}.txt')
            if not shutil.which('gdb'):
                report.append(f'core file kept in {kept}; no gdb for its backtrace')
                continue
            out = subprocess.run(['gdb', '-batch', '-nx', '-ex', 'thread apply all bt', os.path.abspath(self.app_binary),
                                  kept], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=180)
            with open(trace, 'w') as f:
                f.write(out.stdout)
            report.append(f'the app left a core file: {kept}; backtrace in {trace}')

    # -- the app

    @property
    def documents(self):
        return os.path.join(self.home, 'Documents', 'Quillstead')

    def launch(self, extra_env=None):
        if self.app is not None and self.app.poll() is None:
            raise StepFailed('the app is already running')
        env = dict(self.env)
        env.update({'QT_QPA_PLATFORM': 'xcb', 'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1',
                    'QT_ACCESSIBILITY': '1'})
        env.update(extra_env or {})
        log = open(self.app_log, 'a')
        log.write(f'--- launch at {time.strftime("%H:%M:%S")}\n')
        log.flush()
        # A crash leaves a core file in HOME (where the system's pattern allows).
        self.app = subprocess.Popen([os.path.abspath(self.app_binary)], env=env, stdout=log,
                                    stderr=subprocess.STDOUT, cwd=self.home, preexec_fn=_allow_core_files)
        self.app_pid = self.app.pid
        self._app_root = None
        wait_until('the app on the accessibility bus', self.app_root, timeout=60)
        return self.app

    def app_root(self):
        if self.app is not None and self.app.poll() is not None:
            raise StepFailed(f'the app exited with status {self.app.returncode}')
        if self._app_root is not None:
            return self._app_root
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.app_pid:
                    app.set_cache_mask(self.Atspi.Cache.NONE)
                    self._app_root = app
                    return app
            except Exception:
                continue
        return None

    def quit(self, force=False, timeout=30):
        """Quits through File > Quit and waits for the process to end."""
        if self.app is None or self.app.poll() is not None:
            self.app = None
            return
        if not force:
            self.menu('Quillstead', 'Quit Quillstead')
            try:
                self.app.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                raise StepFailed('the app did not quit')
            self.check(self.app.returncode == 0, f'the app quit with status {self.app.returncode}')
        else:
            self.app.terminate()
            try:
                self.app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.app = None

    def kill_app(self):
        self.app.send_signal(signal.SIGKILL)
        self.app.wait()
        self.app = None

    def relaunch(self):
        self.quit()
        return self.launch()

    # -- the accessibility tree

    def _walk(self, node, depth=0, max_depth=60, showing_only=False):
        """Yields the tree below node; with showing_only, skips what is not on screen
        (and so everything under it)."""
        if node is None or depth > max_depth:
            return
        if showing_only and depth > 0:
            try:
                if not self.showing(node):
                    return
            except Exception:
                return
        yield node, depth
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            yield from self._walk(child, depth + 1, max_depth, showing_only)

    @staticmethod
    def role_of(node):
        return node.getRoleName()

    def showing(self, node):
        states = node.getState()
        return states.contains(self.pyatspi.STATE_SHOWING) and states.contains(self.pyatspi.STATE_VISIBLE)

    def _matches(self, role, name, within, showing, name_contains):
        for node, _ in self._walk(within or self.app_root(), showing_only=showing):
            try:
                if role is not None and node.getRoleName() != role:
                    continue
                node_name = node.name or ''
                if name is not None and node_name != name:
                    continue
                if name_contains is not None and name_contains not in node_name:
                    continue
            except Exception:
                continue
            yield node

    def find_all(self, role=None, name=None, within=None, showing=True, name_contains=None):
        return list(self._matches(role, name, within, showing, name_contains))

    def find(self, role=None, name=None, within=None, timeout=DEFAULT_TIMEOUT, showing=True, name_contains=None):
        """Waits for exactly one control with this role and name (the first if several match)."""
        label = f'{role or "control"} "{name if name is not None else name_contains}"'
        return wait_until(label, lambda: next(self._matches(role, name, within, showing, name_contains), None),
                          timeout=timeout)

    def gone(self, role, name, timeout=DEFAULT_TIMEOUT):
        wait_until(f'{role} "{name}" to go', lambda: not self.find_all(role, name), timeout=timeout)

    def dump_tree(self):
        lines = []
        root = self.app_root() if self.app is not None else None
        if root is None:
            return '(the app is not running)\n'
        for node, depth in self._walk(root):
            try:
                states = [self.pyatspi.stateToString(s) for s in node.getState().getStates()]
                keep = [s for s in states if s in ('focused', 'checked', 'selected', 'showing', 'enabled', 'focusable')]
                lines.append(f'{"  " * depth}[{node.getRoleName()}] "{node.name}" {",".join(keep)}')
                if node.getRoleName() == 'text':
                    lines.append(f'{"  " * depth}  {self._text_excerpt(node)}')
            except Exception as error:
                lines.append(f'{"  " * depth}(unreadable: {error!r})')
        return '\n'.join(lines) + '\n'

    def _text_excerpt(self, node):
        """A text control's length, caret and selection, and its first and last lines."""
        try:
            text = node.queryText()
        except NotImplementedError:
            return '(no text interface)'
        count = text.characterCount
        selections = [tuple(text.getSelection(i)) for i in range(text.getNSelections())]
        lines = [line[:80] for line in text.getText(0, count).split('\n')]
        shown = lines if len(lines) <= 6 else lines[:3] + [f'... {len(lines) - 6} lines ...'] + lines[-3:]
        return f'{count} characters, caret {text.caretOffset}, selections {selections}: {shown!r}'

    # -- acting

    def actions(self, node):
        try:
            action = node.queryAction()
        except NotImplementedError:
            return {}
        return {action.getName(i).lower(): i for i in range(action.nActions)}

    def do_action(self, node, *names, may_open_dialog=False, refind=None, timeout=10):
        """Performs the first of the named actions the control offers. A control can be
        found before it can act (a button enabled once the work behind it ends) or be
        rebuilt under the journey: this waits up to timeout seconds for one of the
        actions, reading the control again through refind (when given) on each try. An
        action that opens a modal dialog answers only once the dialog closes: with
        may_open_dialog, the call is sent and not waited for."""
        current = {'node': node, 'offered': {}}

        def first_offered():
            if refind is not None and current['offered'] is not None:
                current['node'] = refind() or current['node']
            current['offered'] = self.actions(current['node'])
            return next(((name, current['offered'][name.lower()]) for name in names
                         if name.lower() in current['offered']), None)
        try:
            _, index = wait_until(f'"{node.name}" to offer one of {names}', first_offered, timeout=timeout)
        except StepFailed:
            try:
                states = [self.pyatspi.stateToString(s) for s in current['node'].getState().getStates()]
            except Exception as error:
                states = [f'unreadable: {error!r}']
            raise StepFailed(f'"{node.name}" ({node.getRoleName()}) offered none of {names} within {timeout} s; '
                             f'it has {list(current["offered"] or {})}, states {states}') from None
        target = current['node']
        if not may_open_dialog:
            target.queryAction().doAction(index)
            return
        self._spawn(['dbus-send', '--print-reply', '--reply-timeout=600000', f'--bus={self.a11y_address}',
                     f'--dest={target.app.bus_name}', target.path, 'org.a11y.atspi.Action.DoAction',
                     f'int32:{index}'], stdout=subprocess.DEVNULL)

    def press(self, role, name, within=None):
        node = self.find(role, name, within)
        self.do_action(node, 'Press', 'click', 'activate',
                       refind=lambda: next(iter(self.find_all(role, name, within)), None))
        return node

    def center(self, node):
        """The middle of a control on screen, once it has stopped moving (layouts settle)."""
        def settled():
            first = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
            time.sleep(0.15)
            box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
            return box if (first.x, first.y, first.width, first.height) == (box.x, box.y, box.width, box.height) else None
        box = wait_until(f'"{node.name}" to hold still', settled, timeout=10)
        self.check(box.width > 0 and box.height > 0, f'"{node.name}" has no size on screen')
        return box.x + box.width // 2, box.y + box.height // 2

    def inside(self, node, container):
        """Whether a control lies wholly within another on screen."""
        a = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        b = container.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return b.x <= a.x and b.y <= a.y and a.x + a.width <= b.x + b.width and a.y + a.height <= b.y + b.height

    def click(self, node, button=1, count=1):
        self.click_at(*self.center(node), button=button, count=count)

    def click_at(self, x, y, button=1, count=1):
        """Clicks at a point of the screen, in pixels."""
        self._pointer().click(x, y, button, count)

    def move_pointer(self, x, y):
        """Moves the pointer to a point of the screen, in pixels, as one motion; the server
        has put it there when this returns. For drags, between button_down and button_up."""
        self._pointer().move(x, y)

    def button_down(self, button=1):
        self._pointer().button(button, True)

    def button_up(self, button=1):
        self._pointer().button(button, False)

    def _pointer(self):
        if self.pointer is None:
            self.pointer = _Pointer(self.env['DISPLAY'])
        return self.pointer

    def focus(self, node):
        node.queryComponent().grabFocus()
        wait_until(f'"{node.name}" to take the focus',
                   lambda: node.getState().contains(self.pyatspi.STATE_FOCUSED), timeout=10)

    def start_with_starter_project(self):
        """First launch: the welcome sheet's starter project, with its stray windows closed."""
        self.launch()
        self.press('push button', 'Start with Starter Project')
        self.find('list', 'Binder', timeout=60)
        self.close_stray_windows()

    def open_file_in_binder_pane(self, path):
        """Opens a file in the binder pane through its chooser's Open from Files: the file becomes a note."""
        self.press('push button', 'Open file in Binder pane')
        card = self.find(None, 'Open File in Binder')
        self.click(self.find('combo box', 'Current Project', within=card))
        self.click(self.find('list item', 'Open from Files'))
        self.click(self.find('push button', 'Choose from Files…', within=card))
        dialog = self.find('dialog', None)
        field = self.find('text', None, name_contains='name', within=dialog)
        self.focus(field)
        self.key('ctrl+a')
        self.type(path)
        self.key('Return')

    def new_note(self):
        """File > New Note; returns the new note's id once it is stored, with its text focused."""
        before = {row[0] for row in self.query('SELECT id FROM QuillNote')}
        self.menu('File', 'New Note')
        ids = wait_until('the new note in the store',
                         lambda: {row[0] for row in self.query('SELECT id FROM QuillNote')} - before)
        editor = self.find('text', 'Note Text')
        self.click(editor)
        self.focus(editor)
        return ids.pop()

    def choose(self, name):
        """Clicks an item of the popup menu on screen."""
        item = self.find(None, name, within=self.find('popup menu', None))
        self.click(item)
        wait_until('the popup menu to close', lambda: not self.find_all('popup menu', None), timeout=10)

    def set_editor_mode(self, mode):
        self.click(self.find('push button', None, name_contains='Editor mode:'))
        self.choose(mode)
        self.find('push button', f'Editor mode: {mode}')

    def open_project(self, name, scale=1):
        """Opens a project from the projects browser, as a double click on its tile does.
        At a scale factor the accessibility tree speaks in points; the pointer moves in pixels."""
        tile = self.find('list item', name, within=self.find('list', 'Projects', timeout=60))

        def double_click():
            x, y = self.center(tile)
            self.click_at(round(x * scale), round(y * scale), count=2)

        def opened_or_asked():
            if self.find_all('list', 'Binder'):
                return True
            for alert in self.find_all('alert', 'Open Quillstead project?'):
                self.press('push button', 'Open', within=alert)
            return False
        double_click()
        try:
            wait_until(f'project "{name}" to open', opened_or_asked, timeout=15)
        except StepFailed:
            # A display server starved of the CPU for the space between the clicks stamps
            # them too far apart; a user would try again.
            if self.find_all('list', 'Projects'):
                double_click()
            wait_until(f'project "{name}" to open', opened_or_asked, timeout=45)

    def is_focused(self, node):
        return node.getState().contains(self.pyatspi.STATE_FOCUSED)

    def close_stray_windows(self):
        """Closes the secondary windows a launch may bring back (they take the keyboard)."""
        for frame in self.find_all('frame', 'Icons and Titles'):
            self.press('push button', 'Done', within=frame)
            self.gone('frame', 'Icons and Titles')

    def xdotool(self, *args):
        _run(['xdotool', *args], self.env)

    def type(self, text, into=None):
        """Types text; given a control, only once it has the keyboard focus, so no key lands elsewhere."""
        if into is not None:
            wait_until(f'"{into.name}" to take the keyboard', lambda: self.is_focused(into), timeout=10)
        self.xdotool('type', '--delay', '15', text)

    def key(self, *keys):
        self.xdotool('key', '--clearmodifiers', *keys)

    def menu(self, *path):
        """Triggers a menu bar command through its accessible menu items."""
        bar = self.find('menu bar', None)
        node = bar
        for i, name in enumerate(path):
            node = wait_until(f'menu item "{" > ".join(path[:i + 1])}"',
                              lambda: next((n for n in self.find_all(None, name, within=node, showing=False)
                                            if n.getRoleName() in ('menu item', 'menu', 'check menu item',
                                                                   'radio menu item')), None))
        self.check(node.getState().contains(self.pyatspi.STATE_ENABLED), f'menu item "{" > ".join(path)}" is disabled')
        self.do_action(node, 'Press', 'click', may_open_dialog=True)

    def text_of(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    # -- what the app wrote

    def store_paths(self):
        return sorted(os.path.join(d, 'Quillstead.store') for d, _, files in os.walk(self.documents)
                      if 'Quillstead.store' in files)

    def query(self, sql, params=(), store=None):
        path = store or wait_until('a project store on disk', lambda: next(iter(self.store_paths()), None))
        con = sqlite3.connect(f'file:{path}?mode=ro', uri=True, timeout=10)
        try:
            return con.execute(sql, params).fetchall()
        finally:
            con.close()

    # -- the display

    def screenshot(self, path):
        width, height, rows = read_xwd(os.path.join(self.fbdir, 'Xvfb_screen0'))
        write_png(path, width, height, rows)

    def screen_pixels(self, node):
        """The RGB pixels under a control, as a list of tuples."""
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        width, height, rows = read_xwd(os.path.join(self.fbdir, 'Xvfb_screen0'))
        pixels = []
        for y in range(max(0, box.y), min(height, box.y + box.height)):
            row = rows[y]
            for x in range(max(0, box.x), min(width, box.x + box.width)):
                pixels.append(tuple(row[x * 3:x * 3 + 3]))
        return pixels

    def shows_color(self, node, rgb, tolerance=8):
        """Whether any pixel under a control is drawn in about this colour."""
        return any(all(abs(a - b) <= tolerance for a, b in zip(pixel, rgb)) for pixel in self.screen_pixels(node))

    relative_luminance = staticmethod(relative_luminance)

    def text_contrast(self, node):
        """The contrast between a control's most common colour (its surface) and the
        colour that differs most from it (its text)."""
        pixels = self.screen_pixels(node)
        self.check(pixels, f'"{node.name}" is not on screen')
        counts = {}
        for p in pixels:
            counts[p] = counts.get(p, 0) + 1
        surface = max(counts, key=counts.get)
        ink = max(counts, key=lambda p: contrast_ratio(p, surface))
        return contrast_ratio(ink, surface)
