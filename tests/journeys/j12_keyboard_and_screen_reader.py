"""By keyboard and screen reader alone, without a pointer: a new project from the
File menu's key, a favourite icon picked from the character palette, a note, a folder named in place, the note moved into it and
tagged from its row's menu, a setting changed, a pie chart, a note from a
template and a toolbar item added; each window and sheet closed with Escape, and
never more than one control reported focused. Then the keyboard's way in and
out: back in the note after the brain map, round a quick-settings popover and
back on its bubble, into the teleprompter however it opens and back out,
also with Exit while it plays. Last, what shows the keyboard and where it lands:
the binder's Trash row ringed on screen as one stop, one focused node in a menu
opened with Alt and its letter and at every stop of a file panel, the find strip
and the binder search (its field ringed) closed with Escape, a side pane's chooser
taking the keyboard and giving it back, the file panel's sidebar ringed, a PDF in
the binder pane taking the keyboard from Jump to Binder, ringed, and giving it back
as it closes, a PDF opened from binder search taking it, ringed, and in Settings the control
Tab reaches scrolled into view and the Tab order kept through a Light/Dark
switch. At the end, a save refused as another program holds the store: its
alert and the question Quit then asks are alerts, each with the keyboard, and
the alert names the lock."""
import base64
import json
import os
import sqlite3
import time

from journey import Journey, contrast_ratio, read_xwd, wait_until, write_pdf

TEXT = 'Typed without a pointer'
PROJECT = 'Keyboard Novel'
FOLDER = 'Chapters'
TAG = 'drafted'
TEMPLATE = 'Keyboard Template'
SCRIPT = 'Reading Script'


def preference(j, key):
    path = os.path.join(j.home, '.config', 'Quillstead', 'com.quillstead.mac.json')
    if not os.path.exists(path):
        return None
    with open(path) as f:
        stored = json.load(f).get(key)
    return stored.get('value') if isinstance(stored, dict) else None


def chart_kinds(j, note):
    """The chart kinds named in a note's rich content: in its JSON, or in the
    archive it carries once it holds objects."""
    payload = bytes(j.query('SELECT richContentPayload FROM QuillNote WHERE id = ?', (note,))[0][0] or b'')
    texts = [payload]
    try:
        archive = base64.b64decode(json.loads(payload).get('archiveData', ''))
        texts += [archive.decode(codec, errors='ignore').encode() for codec in ('utf-8', 'utf-16-le', 'utf-16-be')]
    except ValueError:
        pass
    found = set()
    for text in texts:
        compact = text.replace(b' ', b'').replace(b'\\"', b'"')
        for kind in ('bar', 'line', 'pie', 'donut'):
            if f'"kind":"{kind}"'.encode() in compact:
                found.add(kind)
    return found


def focused_nodes(j):
    """The nodes reporting the focus, each once: an open menu is reached both from
    its title and among the app's popups."""
    found = {}
    for node, _ in j._walk(j.app_root(), showing_only=True):
        try:
            if node.getState().contains(j.pyatspi.STATE_FOCUSED):
                found.setdefault(node.path, f'{node.getRoleName()} "{node.name}"')
        except Exception:
            continue
    return list(found.values())


def the_focused(j):
    """The one node reporting the focus, or None while none or several do."""
    found = focused_nodes(j)
    return found[0] if len(found) == 1 else None


def focused_node(j):
    for node, _ in j._walk(j.app_root(), showing_only=True):
        try:
            if node.getState().contains(j.pyatspi.STATE_FOCUSED):
                return node
        except Exception:
            continue
    return None


def focused_name(j):
    node = focused_node(j)
    return node.name if node is not None else None


def focused_description(j):
    node = focused_node(j)
    return node.description if node is not None else None


def one_focused(j, where):
    found = focused_nodes(j)
    j.check(len(found) <= 1, f'{where}: {len(found)} nodes report the focus: {found}')


def frame_buffer(j):
    return read_xwd(os.path.join(j.fbdir, 'Xvfb_screen0'))[2]


def shows_focus(j, before, node, around=0):
    """Whether the screen, against the rows of an earlier frame buffer, changed by 3:1
    over at least a two-point outline of the node (held lower by a quarter for rounded
    corners): its focus ring or highlight, within the node or `around` pixels outside it."""
    box = node.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
    after = frame_buffer(j)
    changed = 0
    for y in range(max(0, box.y - around), min(len(after), box.y + box.height + around)):
        for x in range(max(0, box.x - around), min(len(after[0]) // 3, box.x + box.width + around)):
            if contrast_ratio(tuple(before[y][x * 3:x * 3 + 3]), tuple(after[y][x * 3:x * 3 + 3])) >= 3:
                changed += 1
    return changed >= 2 * 2 * (box.width + box.height) * 0.75


def ringed_again(j, node, what):
    """The node, which has the keyboard, shows it: left with Shift+Tab and come back to with
    Tab, it changes on screen as shows_focus says."""
    j.key('shift+Tab')
    wait_until(f'Shift+Tab to leave {what}', lambda: not j.is_focused(node) and the_focused(j), timeout=15,
               describe=lambda: focused_nodes(j))
    before = frame_buffer(j)
    j.key('Tab')
    wait_until(f'Tab to come back to {what}', lambda: j.is_focused(node), timeout=15, describe=lambda: focused_nodes(j))
    wait_until(f'{what} ringed', lambda: shows_focus(j, before, node), timeout=15)


def row_menu(j, row, *path):
    """Chooses an item of a binder row's context menu through the accessibility bus."""
    j.do_action(row, 'ShowMenu')
    node = j.find('popup menu', None, timeout=15)
    for name in path:
        node = wait_until(f'menu item "{name}"', lambda: next(
            (n for n in j.find_all(None, name, within=node, showing=False) if n.getRoleName().endswith('menu item')
             or n.getRoleName() == 'menu'), None), timeout=15)
    j.do_action(node, 'Press', may_open_dialog=True)
    wait_until('the menu to close', lambda: not j.find_all('popup menu', None), timeout=15)


def binder_row(j, name_contains):
    return j.find('list item', None, name_contains=name_contains, within=j.find('list', 'Binder'))


def open_pdf_file_panel(j):
    """By keys from the binder pane's Import PDF bubble: its chooser, the files source, and
    the file panel of "Choose PDF from Files…". The bubble, the Choose button and the panel."""
    bubble = j.find('push button', 'Import PDF in Binder pane')
    j.focus(bubble)
    j.key('space')
    wait_until('the chooser to take the keyboard', lambda: focused_nodes(j) == ['push button "Close"'], timeout=15,
               describe=lambda: focused_nodes(j))
    j.key('Tab')
    wait_until('the source picker to take the keyboard', lambda: (the_focused(j) or '').startswith('combo box'),
               timeout=15)
    j.key('Down')
    wait_until('the files source chosen', lambda: focused_nodes(j) == ['combo box "Import from Files"'], timeout=15,
               describe=lambda: focused_nodes(j))
    j.key('Tab')
    choose = j.find('push button', 'Choose PDF from Files…')
    wait_until('the Choose button to take the keyboard', lambda: j.is_focused(choose), timeout=15)
    j.key('space')
    return bubble, choose, j.find('dialog', 'Choose PDF from Files')


class FocusAnnouncements:
    """The accessibility bus's focus events, in order: where a screen reader says the
    keyboard went, which a node's state alone does not tell."""

    def __init__(self):
        from gi.repository import Atspi
        self.heard = []
        self._listener = Atspi.EventListener.new(self._hear)
        self._listener.register('focus:')

    def _hear(self, event):
        try:
            self.heard.append(f'{event.source.get_role_name()} "{event.source.get_name()}"')
        except Exception:
            self.heard.append('(unreadable)')

    def last(self):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return self.heard[-1] if self.heard else ''

    def close(self):
        self._listener.deregister('focus:')


def focus_search_result(j, query, name_contains):
    """Searches the binder from the Project Search key and goes down the results until
    the one named with name_contains has the keyboard, as a screen reader hears it."""
    j.key('ctrl+alt+g')
    field = j.find('text', 'Search binder')
    wait_until('the search field to take the keyboard', lambda: j.is_focused(field), timeout=15)
    j.key('ctrl+a')
    j.type(query)
    results = j.find('list', 'Binder Search results')
    j.find('list item', None, name_contains=name_contains, within=results)
    j.key('Down')
    for _ in range(10):
        focused = wait_until('a result to have the keyboard',
                             lambda: next((n for n in j.find_all('list item', None, within=results) if j.is_focused(n)),
                                          None), timeout=15)
        if name_contains in focused.name:
            one_focused(j, 'a search result')
            return focused
        j.key('Down')
    j.check(False, f'no result named "{name_contains}" reached by Down')


with Journey('keyboard-and-screen-reader') as j:
    with j.step('the welcome sheet closes with Escape'):
        j.launch()
        j.find('push button', 'Skip', timeout=60)
        j.key('Escape')
        j.gone('push button', 'Skip')
        grid = j.find('list', 'Projects')

    with j.step('a new project from the File menu key'):
        j.key('ctrl+alt+shift+n')
        field = j.find('text', None, name_contains='Project', within=j.find('dialog', None))
        wait_until('the name field to take the keyboard', lambda: j.is_focused(field), timeout=15)
        j.type(PROJECT)
        j.key('Return')
        j.find('list', 'Binder', timeout=60)
        wait_until('the project on disk', lambda: any(PROJECT in path for path in j.store_paths()))

    with j.step('Icons and Titles, opened for the new project: a favourite slot filled from the palette, then Escape'):
        icons = j.find('frame', 'Icons and Titles', timeout=30)
        wait_until('Icons and Titles in front', lambda: icons.getState().contains(j.pyatspi.STATE_ACTIVE), timeout=15)
        for _ in range(12):
            if focused_name(j) == 'Add favorite icon':
                break
            j.key('Tab')
        j.check(focused_description(j) == 'Slot 1 of 24', f'Tab reached {focused_nodes(j)}')
        j.key('Right')
        j.key('Down')
        wait_until('the arrows on the eighth slot', lambda: focused_description(j) == 'Slot 8 of 24', timeout=10)
        one_focused(j, 'a favourite slot')
        j.key('space')
        palette = j.find(None, 'Characters', timeout=15)
        wait_until('the palette to take the keyboard', lambda: any(j.is_focused(node) for node, _ in j._walk(palette)),
                   timeout=15)
        one_focused(j, 'the character palette')
        j.key('Right')
        j.key('Return')
        wait_until('the second emoji in the slot', lambda: 'emoji:\U0001F603' in (preference(j, 'settings.binder.favoriteIconsJSON') or ''))
        j.key('Escape')
        j.gone(None, 'Characters')
        wait_until('the keyboard back on the slot, which says what it holds',
                   lambda: focused_name(j) == 'Favorite icon' and focused_description(j) == '\U0001F603, Slot 8 of 24',
                   timeout=15)
        one_focused(j, 'the slot after the palette')
        j.key('Escape')
        j.gone('frame', 'Icons and Titles')

    with j.step('a note typed into'):
        before = {row[0] for row in j.query('SELECT id FROM QuillNote')}
        j.key('ctrl+n')
        note = wait_until('the new note in the store',
                          lambda: {row[0] for row in j.query('SELECT id FROM QuillNote')} - before).pop()
        editor = j.find('text', 'Note Text')
        wait_until('the note text to take the keyboard', lambda: j.is_focused(editor), timeout=15)
        j.type(TEXT)
        wait_until('the text in the store',
                   lambda: TEXT in (j.query('SELECT body FROM QuillNote WHERE id = ?', (note,))[0][0] or ''))
        one_focused(j, 'the note being written')

    with j.step('a folder named in place'):
        j.key('ctrl+super+n')
        field = j.find('text', 'Folder name', timeout=15)
        wait_until('the name field to take the keyboard', lambda: j.is_focused(field), timeout=15)
        j.key('ctrl+a')
        j.type(FOLDER)
        j.key('Return')
        wait_until('the folder in the store',
                   lambda: j.query('SELECT count(*) FROM QuillFolder WHERE name = ?', (FOLDER,))[0][0] == 1)

    with j.step("the note moved into the folder and tagged from its row's menu"):
        folder = j.query('SELECT id FROM QuillFolder WHERE name = ?', (FOLDER,))[0][0]
        row_menu(j, binder_row(j, TEXT), 'Move to', FOLDER)
        wait_until('the note in the folder',
                   lambda: j.query('SELECT folderID FROM QuillNote WHERE id = ?', (note,))[0][0] == folder)
        row_menu(j, binder_row(j, TEXT), 'Tags', 'Add Tag…')
        prompt = j.find('dialog', None, timeout=15)
        j.type(TAG)
        j.key('Return')
        j.gone('dialog', prompt.name)
        wait_until('the tag in the store', lambda: TAG in str(j.query('SELECT tagsJSON FROM QuillNote WHERE id = ?', (note,))[0][0]))

    with j.step('a setting changed in Settings, which closes with Escape'):
        j.key('ctrl+comma')
        settings = j.find('frame', 'Settings')
        j.do_action(j.find('list item', 'Editor & Writing', within=settings), 'Toggle')
        typewriter = j.find('check box', 'Typewriter mode', within=settings)
        j.check(not typewriter.getState().contains(j.pyatspi.STATE_CHECKED), 'typewriter mode starts on')
        j.do_action(typewriter, 'Toggle')
        wait_until('typewriter mode stored', lambda: preference(j, 'settings.editor.typewriterModeEnabled') is True,
                   timeout=15)
        one_focused(j, 'Settings')
        j.key('Escape')
        j.gone('frame', 'Settings')

    with j.step('rich text chosen from the editor-mode menu, which closes'):
        j.do_action(j.find('push button', None, name_contains='Editor mode:'), 'ShowMenu')
        j.do_action(j.find('menu item', 'Rich Text', within=j.find('popup menu', None)), 'Press')
        wait_until('the menu to close', lambda: not j.find_all('popup menu', None), timeout=10)
        j.find('push button', 'Editor mode: Rich Text')

    with j.step('a pie chart inserted through the chart dialog'):
        j.focus(j.find('text', 'Note Text'))
        j.key('ctrl+End')
        j.menu('Insert', 'Chart', 'Line')
        dialog = j.find('dialog', 'Insert Chart')
        pie = j.find(None, 'Pie', within=dialog)
        j.do_action(pie, 'Toggle')
        wait_until('Pie chosen', lambda: pie.getState().contains(j.pyatspi.STATE_CHECKED), timeout=10)
        j.key('Return')
        j.gone('dialog', 'Insert Chart')
        wait_until('a pie chart in the stored note', lambda: chart_kinds(j, note) == {'pie'}, timeout=20)

    with j.step('a note made from a template, chosen with Return'):
        j.key('ctrl+shift+s')
        prompt = j.find('dialog', 'Save as Template')
        j.key('ctrl+a')
        j.type(TEMPLATE)
        j.key('Return')
        j.gone('dialog', 'Save as Template')
        before = {row[0] for row in j.query('SELECT id FROM QuillNote')}
        j.key('ctrl+alt+n')
        sheet = j.find('dialog', 'Choose Template')
        j.find('list item', None, name_contains=TEMPLATE, within=sheet)
        j.key('Return')
        j.gone('dialog', 'Choose Template')
        made = wait_until('the note from the template',
                          lambda: {row[0] for row in j.query('SELECT id FROM QuillNote')} - before).pop()
        wait_until("the template's text in it",
                   lambda: TEXT in (j.query('SELECT body FROM QuillNote WHERE id = ?', (made,))[0][0] or ''))

    with j.step('a toolbar item added in Customize Toolbar, kept with Return'):
        j.menu('View', 'Customize Toolbar…')
        sheet = j.find('dialog', 'Customize Main Toolbar')
        j.do_action(j.find('push button', 'Brain Map', within=sheet), 'Add to Toolbar')
        wait_until('Brain Map in the field', lambda: len(j.find_all(None, 'Brain Map', within=sheet)) >= 2, timeout=10)
        j.key('Return')
        j.gone('dialog', 'Customize Main Toolbar')
        wait_until('the toolbar stored with Brain Map', lambda: 'brainMap' in base64.b64decode(
            preference(j, 'settings.mainToolbar.configuration.v1') or '').decode(), timeout=15)

    with j.step('the brain map closes with Escape'):
        j.key('ctrl+shift+b')
        brain = j.find('frame', 'Brain Map', timeout=30)
        wait_until('the brain map in front', lambda: brain.getState().contains(j.pyatspi.STATE_ACTIVE), timeout=15)
        j.key('Escape')
        j.gone('frame', 'Brain Map')

    with j.step('binder search results opened by keyboard alone: a folder, then a note'):
        heard = FocusAnnouncements()
        told = lambda what: wait_until(f'a screen reader told of {what}', lambda: what in heard.last(), timeout=15,
                                       describe=lambda: heard.heard[-4:])
        focus_search_result(j, FOLDER, FOLDER)
        told(f'list item "{FOLDER},')
        j.key('Return')
        j.gone('list', 'Binder Search results')
        row = binder_row(j, FOLDER)
        wait_until('the folder\'s binder row to report the keyboard', lambda: j.is_focused(row), timeout=15)
        told(f'list item "{FOLDER}"')
        one_focused(j, 'the binder after a folder result')
        focus_search_result(j, TEXT, TEXT)
        told(f'list item "{TEXT},')
        j.key('Return')
        j.gone('list', 'Binder Search results')
        editor = j.find('text', 'Note Text')
        wait_until('the note text to take the keyboard', lambda: j.is_focused(editor), timeout=15)
        j.check(TEXT in j.text_of(editor), 'the note opened is not the one found')
        # Last: no binder row read out as the note's own row follows it.
        told('text "Note Text"')
        one_focused(j, 'the note opened from a result')
        heard.close()

    with j.step('the brain map gives the keyboard back to the note it was in'):
        editor = j.find('text', 'Note Text', within=j.find('frame', 'Quillstead'))
        j.focus(editor)
        j.key('ctrl+shift+b')
        brain = j.find('frame', 'Brain Map', timeout=30)
        wait_until('the brain map in front', lambda: brain.getState().contains(j.pyatspi.STATE_ACTIVE), timeout=15)
        j.key('Escape')
        j.gone('frame', 'Brain Map')
        wait_until('the note text to take the keyboard back', lambda: j.is_focused(editor), timeout=15)
        one_focused(j, 'back from the brain map')

    with j.step('a quick-settings popover takes the keyboard, Tab goes round it, Escape gives it back'):
        window = j.find('frame', 'Quillstead')
        bubble = j.find(None, 'Binder Quick Settings', within=j.find('tool bar', 'Toolbar'))
        j.focus(bubble)
        j.key('space')
        overlay = j.find(None, 'Quick Settings', within=window)
        panel = j.find(None, 'Binder Quick Settings', within=overlay)

        def focused_in_panel():
            return [node for node, _ in j._walk(panel, showing_only=True)
                    if node.getState().contains(j.pyatspi.STATE_FOCUSED)]

        def round_of_names():
            """The names Tab visits from the focus round to it again, one node focused at each
            (in the whole app at the first: its walk takes a second)."""
            first = wait_until('a control of the popover to take the keyboard', focused_in_panel, timeout=15)[0]
            one_focused(j, f'the popover at "{first.name}"')
            names = [first.name]
            for _ in range(60):
                previous = names[-1]
                j.key('Tab')
                now = wait_until('Tab to move on', lambda: [n for n in focused_in_panel() if n.name != previous],
                                 timeout=10)[0]
                j.check(len(focused_in_panel()) == 1, f'the popover at "{now.name}": {focused_in_panel()}')
                if now.name == first.name:
                    return names
                names.append(now.name)
            raise AssertionError(f'Tab never came round: {names}')

        names = round_of_names()
        for control in ('Quill Glass', 'Glass Strength', 'Lock pane width'):
            j.check(control in names, f'"{control}" not reached by Tab: {names}')
        while not j.is_focused(j.find(None, 'Quill Glass', within=panel)):
            j.key('Tab')
        j.key('space')
        wait_until('the glass off', lambda: preference(j, 'settings.appearance.quill.binder') is False, timeout=15)
        names = round_of_names()
        for control in ('Background', 'Background Opacity', 'Black'):
            j.check(control in names, f'"{control}" not reached by Tab with the glass off: {names}')
        j.key('Escape')
        wait_until('the popover to close', lambda: not j.find_all(None, 'Binder Quick Settings', within=overlay), timeout=15)
        wait_until('the bubble to take the keyboard back', lambda: j.is_focused(bubble), timeout=15)
        one_focused(j, 'back from the popover')

    with j.step('the teleprompter takes the keyboard, Escape leaves it while it plays, the keyboard goes back'):
        toolbar = j.find('tool bar', 'Toolbar')
        button = j.find('push button', 'Teleprompter', within=toolbar)
        # A script long enough to play a while, in a note of its own name.
        j.key('ctrl+n')
        title = j.find('text', 'Note title', within=j.find('frame', 'Quillstead'))
        j.focus(title)
        j.type(SCRIPT)
        j.key('Return')
        editor = j.find('text', 'Note Text', within=j.find('frame', 'Quillstead'))
        wait_until('the note text to take the keyboard', lambda: j.is_focused(editor), timeout=15)
        j.type('A line read aloud\n' * 25)
        # A teleprompter file for it, added in Settings as the first press offers.
        j.do_action(button, 'Press', may_open_dialog=True)
        j.find('alert', None, name_contains='Teleprompter', timeout=15)
        j.key('Return')
        settings = j.find('frame', 'Settings')
        j.do_action(j.find(None, 'Add Note…', within=settings), 'ShowMenu', 'Press')
        j.do_action(j.find(None, None, name_contains=SCRIPT, within=j.find('popup menu', None, timeout=15)), 'Press')
        wait_until('the menu to close', lambda: not j.find_all('popup menu', None), timeout=15)
        j.key('Escape')
        j.gone('frame', 'Settings')

        def plays_and_leaves(back_to):
            script = j.find(None, 'Teleprompter script', timeout=15)
            wait_until('the script to take the keyboard', lambda: j.is_focused(script), timeout=15)
            one_focused(j, 'the teleprompter')
            j.key('space')
            j.find('push button', 'Pause teleprompter', timeout=10)
            j.key('Escape')
            alert = j.find('alert', None, name_contains='Exit Teleprompter', timeout=15)
            j.key('Return')
            j.gone('alert', alert.name)
            j.gone(None, 'Teleprompter script')
            wait_until('the keyboard back where it was', lambda: j.is_focused(back_to()), timeout=15)
            one_focused(j, 'back from the teleprompter')

        # Opened with Space on its toolbar button.
        j.focus(button)
        j.key('space')
        plays_and_leaves(lambda: j.find('push button', 'Teleprompter', within=toolbar))
        # Opened by a screen reader's press, from the note.
        editor = j.find('text', 'Note Text', within=j.find('frame', 'Quillstead'))
        j.focus(editor)
        j.do_action(button, 'Press', may_open_dialog=True)
        plays_and_leaves(lambda: j.find('text', 'Note Text', within=j.find('frame', 'Quillstead')))

    with j.step("the binder's Trash row shows the keyboard, as one stop and one node"):
        editor = j.find('text', 'Note Text', within=j.find('frame', 'Quillstead'))
        j.focus(editor)
        j.key('ctrl+alt+b')
        binder = j.find('list', 'Binder')
        wait_until('a binder row to take the keyboard',
                   lambda: any(j.is_focused(n) for n in j.find_all('list item', None, within=binder)), timeout=15)
        j.key('End')
        trash = j.find('list item', 'Trash', within=binder)
        wait_until('the Trash row to take the keyboard', lambda: j.is_focused(trash), timeout=15)
        j.key('Up')
        wait_until('the row above to take the keyboard', lambda: not j.is_focused(trash), timeout=15)
        before = frame_buffer(j)
        j.key('Down')
        wait_until('the Trash row to take the keyboard back', lambda: j.is_focused(trash), timeout=15)
        wait_until('the Trash row ringed', lambda: shows_focus(j, before, trash), timeout=15)
        j.check(focused_nodes(j) == ['list item "Trash"'], f'at the Trash row: {focused_nodes(j)}')
        # Shift+Tab leaves the list, Tab brings the keyboard back to it, ringed, and
        # the next Tab leaves it: no second stop of the one row.
        j.key('shift+Tab')
        wait_until('Shift+Tab to leave the Trash row', lambda: not j.is_focused(trash) and the_focused(j), timeout=15)
        before = frame_buffer(j)
        j.key('Tab')
        wait_until('Tab to come back to the Trash row', lambda: j.is_focused(trash), timeout=15)
        wait_until('the Trash row ringed again', lambda: shows_focus(j, before, trash), timeout=15)
        j.key('Tab')
        wait_until('Tab to leave the Trash row', lambda: not j.is_focused(trash) and the_focused(j), timeout=15)

    with j.step('a menu opened with Alt and its letter: one node has the keyboard, then the note again'):
        editor = j.find('text', 'Note Text', within=j.find('frame', 'Quillstead'))
        j.focus(editor)
        j.key('alt+f')
        first = wait_until('an item of the File menu to have the keyboard alone',
                           lambda: (now := the_focused(j) or '').startswith('menu item') and now, timeout=15,
                           describe=lambda: focused_nodes(j))
        j.key('Down')
        wait_until('the next item to have the keyboard alone', lambda: the_focused(j) not in (None, first), timeout=15,
                   describe=lambda: focused_nodes(j))
        j.key('Escape')
        wait_until('the bar\'s File title to have the keyboard alone',
                   lambda: focused_nodes(j) == ['menu item "File"'], timeout=15, describe=lambda: focused_nodes(j))
        j.key('Escape')
        wait_until('the note text to take the keyboard back', lambda: j.is_focused(editor), timeout=15)
        one_focused(j, 'back from the menu bar')

    with j.step('Escape closes the find strip and the binder search, the keyboard back in the note'):
        editor = j.find('text', 'Note Text', within=j.find('frame', 'Quillstead'))
        j.focus(editor)
        j.key('ctrl+f')
        find = j.find('text', 'Find')
        j.type('line', into=find)
        j.key('Escape')
        j.gone('text', 'Find')
        wait_until('the note text to take the keyboard back from the find strip', lambda: j.is_focused(editor), timeout=15)
        j.key('ctrl+alt+g')
        search = j.find('text', 'Search binder')
        j.type('Reading', into=search)
        j.find('list', 'Binder Search results')
        # Its frame shows it has the keyboard: away with Shift+Tab and back with Tab.
        j.key('shift+Tab')
        wait_until('Shift+Tab to leave the search field', lambda: not j.is_focused(search) and the_focused(j), timeout=15)
        before = frame_buffer(j)
        j.key('Tab')
        wait_until('Tab to come back to the search field', lambda: j.is_focused(search), timeout=15)
        wait_until('the search field ringed', lambda: shows_focus(j, before, search, around=2), timeout=15)
        j.key('Escape')
        j.gone('list', 'Binder Search results')
        wait_until('the note text to take the keyboard back from the search', lambda: j.is_focused(editor), timeout=15)
        one_focused(j, 'back from the binder search')

    with j.step("a side pane's PDF chooser takes the keyboard, its file panel has one focused node at each stop, "
                'and the keyboard goes back to the bubble'):
        bubble, choose, panel = open_pdf_file_panel(j)
        stops = [wait_until('the file panel to take the keyboard', lambda: the_focused(j), timeout=15,
                            describe=lambda: focused_nodes(j))]
        # Back past its file list and on again, with one node focused at each stop; the
        # sidebar of places, a stop without a current row, is ringed.
        for key in ('shift+Tab',) * 3 + ('Tab',) * 3:
            before = frame_buffer(j)
            j.key(key)
            stops.append(wait_until('Tab to move on with one node focused',
                                    lambda: (now := the_focused(j)) not in (None, stops[-1]) and now,
                                    timeout=15, describe=lambda: focused_nodes(j)))
            if stops[-1] == 'list "Sidebar"':
                sidebar = j.find('list', 'Sidebar', within=panel)
                wait_until('the sidebar ringed', lambda: shows_focus(j, before, sidebar, around=6), timeout=15)
        j.check(any(stop.startswith('list item') for stop in stops), f'the file list not reached: {stops}')
        j.check('list "Sidebar"' in stops, f'the sidebar not reached: {stops}')
        j.key('Escape')
        j.gone('dialog', panel.name)
        wait_until('the Choose button to take the keyboard back', lambda: j.is_focused(choose), timeout=15)
        j.key('shift+Tab')
        j.key('shift+Tab')
        wait_until('the chooser\'s Close to take the keyboard', lambda: focused_nodes(j) == ['push button "Close"'],
                   timeout=15, describe=lambda: focused_nodes(j))
        j.key('space')
        j.gone('push button', 'Choose PDF from Files…')
        wait_until('the bubble to take the keyboard back', lambda: j.is_focused(bubble), timeout=15)
        one_focused(j, 'back from the chooser')

    with j.step('a PDF in the binder pane: Jump to Binder lands in its pages, closing it gives the keyboard back, '
                'and a PDF found by binder search takes the keyboard in its pages'):
        pdf = os.path.join(j.home, 'Harbour Survey.pdf')
        write_pdf(pdf, ['Harbour survey, page one', 'Page two'])
        bubble, _, panel = open_pdf_file_panel(j)
        name = j.find('text', None, name_contains='name', within=panel)
        wait_until('the file name to take the keyboard', lambda: j.is_focused(name), timeout=15)
        j.key('ctrl+a')
        j.type(pdf)
        j.key('Return')
        j.gone('dialog', panel.name)
        pages = j.find(None, 'PDF', timeout=30)
        wait_until('the keyboard back on the bubble', lambda: j.is_focused(bubble), timeout=15)
        # Jump to Binder from the editor, which shows the imported PDF too: the pane shows
        # it over the binder.
        j.focus(j.find(None, 'PDF pages'))
        j.key('ctrl+alt+b')
        wait_until("the binder pane's PDF to take the keyboard", lambda: j.is_focused(pages), timeout=15,
                   describe=lambda: focused_nodes(j))
        one_focused(j, "the binder pane's PDF after Jump to Binder")
        ringed_again(j, pages, "the binder pane's PDF")
        # Closed by keys: the keyboard goes back to where it was as the PDF showed.
        close = j.find('push button', 'Close file in Binder pane')
        j.focus(close)
        j.key('space')
        j.gone(None, 'PDF')
        wait_until('the keyboard back on the bubble', lambda: j.is_focused(bubble), timeout=15,
                   describe=lambda: focused_nodes(j))
        one_focused(j, "after the binder pane's file closed")
        # Return on the PDF among the binder search's results.
        focus_search_result(j, 'Harbour Survey', 'Harbour Survey')
        j.key('Return')
        j.gone('list', 'Binder Search results')
        opened = j.find(None, 'PDF pages', timeout=30)
        wait_until("the opened PDF's pages to take the keyboard", lambda: j.is_focused(opened), timeout=15,
                   describe=lambda: focused_nodes(j))
        one_focused(j, 'the PDF opened from a search result')
        ringed_again(j, opened, "the editor's PDF pages")

    with j.step('Settings by keys: Tab brings the control it reaches into view, and a Light/Dark switch keeps the '
                "saved themes' buttons in their place"):
        j.key('ctrl+comma')
        settings = j.find('frame', 'Settings')
        wait_until('Settings in front', lambda: settings.getState().contains(j.pyatspi.STATE_ACTIVE), timeout=15)
        j.do_action(j.find('list item', 'Appearance', within=settings), 'Toggle')
        j.focus(j.find('text', 'Search settings', within=settings))
        # Back from the search field, round to the pane's last control, which scrolls the
        # pane to its end.
        j.key('shift+Tab')
        wait_until("the pane's last control to take the keyboard",
                   lambda: focused_name(j) not in (None, 'Search settings', 'Appearance'), timeout=15,
                   describe=lambda: focused_nodes(j))
        for stop in ('Search settings', 'Appearance'):
            j.key('Tab')
            wait_until(f'Tab to reach "{stop}"', lambda: focused_name(j) == stop, timeout=15,
                       describe=lambda: focused_nodes(j))
        # The pane's first control, the saved-theme picker, read out by the theme it shows.
        j.key('Tab')
        wait_until("Tab to reach the saved-theme picker", lambda: (the_focused(j) or '').startswith('combo box'),
                   timeout=15, describe=lambda: focused_nodes(j))
        j.check(j.inside(focused_node(j), settings), f'{the_focused(j)} has the keyboard out of view')
        # The other mode chosen by keys; after "New theme name", Tab reaches the first theme's buttons.
        segment = next(n for n in j.find_all(None, None, name_contains='Theme mode ', within=settings)
                       if not n.getState().contains(j.pyatspi.STATE_CHECKED))
        j.focus(segment)
        j.key('space')
        wait_until('the other mode chosen', lambda: segment.getState().contains(j.pyatspi.STATE_CHECKED), timeout=15)
        j.focus(j.find('text', 'New theme name', within=settings))
        j.key('Tab')
        apply = wait_until("Tab to reach a saved theme's Apply",
                           lambda: (name := focused_name(j) or '').startswith('Apply ') and 'Selected' not in name and name,
                           timeout=15, describe=lambda: focused_nodes(j))
        j.key('space')
        # Its row made anew for the theme applied: the keyboard is on the same button.
        time.sleep(0.5)  # a short settle: a keyboard that fell off the rebuilt row would have done so by now
        j.check(focused_name(j) == apply, f'after "{apply}" the keyboard is on {focused_nodes(j)}')
        one_focused(j, f'after "{apply}"')
        j.key('Escape')
        j.gone('frame', 'Settings')

    with j.step('a save refused by a store another program holds: its alert is an alert that names the lock, '
                'Quit asks in an alert too, each holding the keyboard, and Cancel keeps the typing'):
        before = {row[0] for row in j.query('SELECT id FROM QuillNote')}
        j.menu('File', 'New Note')
        note = wait_until('the new note in the store',
                          lambda: {row[0] for row in j.query('SELECT id FROM QuillNote')} - before).pop()
        store = next(path for path in j.store_paths()
                     if j.query('SELECT count(*) FROM QuillNote WHERE id = ?', (note,), store=path)[0][0])
        editor = j.find('text', 'Note Text')
        j.focus(editor)
        held = sqlite3.connect(store, timeout=10, isolation_level=None)
        held.execute('BEGIN IMMEDIATE')
        try:
            j.type('Held', into=editor)
            j.key('ctrl+s')
            alert = j.find('alert', 'Changes Not Saved', timeout=30)
            j.find('label', None, name_contains='Another program holds', within=alert)
            j.check(not j.find_all('label', None, name_contains='disk space', within=alert),
                    'the alert of a held store advises freeing disk space')
            ok = j.find('push button', 'OK', within=alert)
            wait_until('the alert to take the keyboard', lambda: j.is_focused(ok), timeout=15,
                       describe=lambda: focused_nodes(j))
            j.key('Return')
            j.gone('alert', 'Changes Not Saved')
            j.key('ctrl+q')
            question = j.find('alert', 'Changes Not Saved', timeout=30)
            again = j.find('push button', 'Save Again', within=question)
            wait_until('the question to take the keyboard', lambda: j.is_focused(again), timeout=15,
                       describe=lambda: focused_nodes(j))
            one_focused(j, 'the question of a quit')
            j.key('Escape')
            j.gone('alert', 'Changes Not Saved')
        finally:
            held.execute('ROLLBACK')
            held.close()
        wait_until('the typing in the store once it is free',
                   lambda: j.query('SELECT body FROM QuillNote WHERE id = ?', (note,), store=store)[0][0] == 'Held',
                   timeout=30)
