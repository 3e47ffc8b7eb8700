"""Panes and windows beside the main editor: a note opened in the right pane, a
floating editor that keeps its text across a relaunch, and the clipboard pad that
saves what is typed into it as a note."""
import os

from journey import Journey, wait_until

FLOATING = 'Floating words kept'
PAD = 'Words from the clipboard pad'


def floating_files_hold(j, text):
    folder = os.path.join(j.home, '.local', 'share', 'Quillstead', 'Floating Editors')
    return os.path.isdir(folder) and any(text in open(os.path.join(folder, name), encoding='utf-8', errors='replace').read()
                                         for name in os.listdir(folder))


with Journey('windows') as j:
    with j.step("a note opened in the right pane from its binder row's menu"):
        j.start_with_starter_project()
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')), button=3)
        j.click(j.find('menu item', 'Open in', within=j.find('popup menu', None)))
        j.click(j.find('menu item', 'Right Pane'))
        content = j.find('text', 'Note content')
        wait_until('the note in the pane', lambda: 'Write or paste' in j.text_of(content), timeout=10)
        back = j.find('push button', 'Back in Inspector pane')
        left = lambda node: node.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS).x
        j.check(left(content) >= left(back) - 20, 'the note is not shown in the right pane')
        j.do_action(back, 'Press')
        j.gone('text', 'Note content')

    with j.step('a floating editor takes typing'):
        j.menu('File', 'New Doduz Arazuz')
        window = j.find('frame', 'Doduz Arazuz')
        editor = j.find('text', 'Note Text', within=window)
        j.click(editor)
        j.type(FLOATING)
        wait_until("the floating window's text on disk", lambda: floating_files_hold(j, FLOATING))

    with j.step('the clipboard pad saves its text as a note'):
        j.menu('Edit', 'Open Quill Clipboard')
        pad = j.find('frame', 'Quill Clipboard')
        clipboard_text = j.find('text', 'Clipboard text', within=pad)
        j.click(clipboard_text)
        j.type(PAD, into=clipboard_text)
        j.press('push button', 'Save as Note', within=pad)
        wait_until('the note in the store',
                   lambda: j.query('SELECT count(*) FROM QuillNote WHERE body LIKE ?', (f'%{PAD}%',))[0][0] == 1)

    with j.step('the floating editor comes back with its text after a relaunch'):
        j.relaunch()
        window = j.find('frame', 'Doduz Arazuz', timeout=60)
        wait_until('its text', lambda: FLOATING in j.text_of(j.find('text', 'Note Text', within=window)))
