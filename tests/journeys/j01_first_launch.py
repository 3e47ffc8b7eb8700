"""First launch: the welcome sheet, the starter project, its binder's sort menu
opened through the accessibility bus, a new note typed into and kept across a
relaunch; the first screen's text is legible."""
from journey import Journey, wait_until

TEXT = 'First words of a journey'

with Journey('first-launch') as j:
    with j.step('the welcome sheet greets a new user'):
        j.launch()
        start = j.find('push button', 'Start with Starter Project', timeout=60)

    with j.step('the welcome sheet is legible'):
        j.find('label', 'Welcome to Quillstead')
        j.screenshot(j.root + '/probe.png')  # the frame buffer is current once read
        for name in ('Welcome to Quillstead', 'Projects stay visible'):
            ratio = j.text_contrast(j.find('label', name))
            j.check(ratio >= 4.5, f'"{name}" has a contrast of {ratio:.2f}:1')

    with j.step('the starter project opens'):
        j.do_action(start, 'Press')
        j.gone('push button', 'Start with Starter Project')
        wait_until('the starter note in the store',
                   lambda: j.query("SELECT count(*) FROM QuillNote")[0][0] >= 1)

    with j.step('the starter project is legible'):
        row = j.find('list item', 'Start Here', within=j.find('list', 'Binder'))
        ratio = j.text_contrast(row)
        j.check(ratio >= 4.5, f'the binder row "Start Here" has a contrast of {ratio:.2f}:1')

    with j.step("the binder's sort menu opens for a screen reader"):
        j.close_stray_windows()
        j.do_action(j.find('push button', 'Sort notes'), 'ShowMenu')
        j.find('menu item', 'Sort by Oldest', timeout=15)
        j.key('Escape')
        j.gone('menu item', 'Sort by Oldest')

    with j.step('New Note takes the keyboard'):
        j.close_stray_windows()
        before = j.query("SELECT count(*) FROM QuillNote")[0][0]
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')))
        j.key('ctrl+n')
        wait_until('the new note in the store',
                   lambda: j.query("SELECT count(*) FROM QuillNote")[0][0] == before + 1)
        editor = j.find('text', 'Note Text')
        wait_until("the new note's text to take the keyboard", lambda: j.is_focused(editor), timeout=10)

    with j.step('typed text is saved after the autosave delay'):
        j.type(TEXT)
        wait_until('the typed text in the store',
                   lambda: j.query("SELECT count(*) FROM QuillNote WHERE body LIKE ?", (f'%{TEXT}%',))[0][0] == 1)

    with j.step('the note is still there after a relaunch'):
        j.relaunch()
        j.open_project('My Quillstead Project')
        j.click(j.find('list item', TEXT, within=j.find('list', 'Binder'), timeout=60))
        wait_until('the note\'s text in its editor', lambda: TEXT in j.text_of(j.find('text', 'Note Text')))
