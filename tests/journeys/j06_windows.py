"""Windows beside the main one: a floating editor keeps its text across a relaunch,
and the clipboard pad saves what is typed into it as a note."""
import os

from journey import Journey, wait_until

FLOATING = 'Floating words kept'
PAD = 'Words from the clipboard pad'


def floating_files_hold(j, text):
    folder = os.path.join(j.home, '.local', 'share', 'Quillstead', 'Floating Editors')
    return os.path.isdir(folder) and any(text in open(os.path.join(folder, name), encoding='utf-8', errors='replace').read()
                                         for name in os.listdir(folder))


with Journey('windows') as j:
    with j.step('a floating editor takes typing'):
        j.start_with_starter_project()
        j.menu('File', 'New Doduz Arazuz')
        window = j.find('frame', 'Doduz Arazuz')
        editor = j.find('text', 'Note Text', within=window)
        j.click(editor)
        j.type(FLOATING)
        wait_until("the floating window's text on disk", lambda: floating_files_hold(j, FLOATING))

    with j.step('the clipboard pad saves its text as a note'):
        j.menu('Edit', 'Open Quill Clipboard')
        pad = j.find('frame', 'Quill Clipboard')
        j.click(j.find('text', 'Clipboard text', within=pad))
        j.type(PAD)
        j.press('push button', 'Save as Note', within=pad)
        wait_until('the note in the store',
                   lambda: j.query('SELECT count(*) FROM QuillNote WHERE body LIKE ?', (f'%{PAD}%',))[0][0] == 1)

    with j.step('the floating editor comes back with its text after a relaunch'):
        j.relaunch()
        window = j.find('frame', 'Doduz Arazuz', timeout=60)
        wait_until('its text', lambda: FLOATING in j.text_of(j.find('text', 'Note Text', within=window)))
