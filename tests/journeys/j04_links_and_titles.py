"""Links and titles: Link Selection to Note writes a note link; a note renamed in
its title line and a folder renamed in Icons and Titles keep their new names."""
import time

from journey import Journey, wait_until


def note_rtf(j, note):
    rows = j.query('SELECT bodyRTF FROM QuillNote WHERE id = ?', (note,))
    return bytes(rows[0][0] or b'').decode('latin-1') if rows else ''


with Journey('links-and-titles') as j:
    with j.step('a rich text note with a word selected'):
        j.start_with_starter_project()
        note = j.new_note()
        j.set_editor_mode('Rich Text')
        j.click(j.find('text', 'Note Text'))
        j.type('see the target')
        j.key('ctrl+shift+Left')

    with j.step('Link Selection to Note writes a note link'):
        j.menu('Edit', 'Link Selection to Note…')
        chooser = j.find('dialog', 'Link Selection to Note')
        j.find('combo box', 'Start Here', within=chooser)  # the only other note, chosen already
        j.click(j.find('push button', 'Link', within=chooser))
        j.gone('dialog', 'Link Selection to Note')
        wait_until('a note link in the stored text', lambda: 'quillstead://note/' in note_rtf(j, note), timeout=15)

    with j.step('a note renamed in its title line'):
        title = j.find('text', 'Note title')
        j.click(title)
        j.key('ctrl+a')
        j.type('Renamed Note')
        stored = lambda: j.query('SELECT title FROM QuillNote WHERE id = ?', (note,))[0][0]
        wait_until('the new title in the store', lambda: stored() == 'Renamed Note')
        j.key('Return')
        time.sleep(0.5)  # a short settle: the key reaches the field
        j.check('\n' not in j.text_of(title), 'Return put a line break in the note title')
        wait_until('the title kept', lambda: stored() == 'Renamed Note', timeout=5)

    with j.step('a folder renamed in Icons and Titles'):
        before = {r[0] for r in j.query('SELECT id FROM QuillFolder')}
        j.menu('File', 'New Folder')
        folder = wait_until('the new folder in the store',
                            lambda: ({r[0] for r in j.query('SELECT id FROM QuillFolder')} - before)).pop()
        folder_name = j.query('SELECT name FROM QuillFolder WHERE id = ?', (folder,))[0][0]
        j.click(j.find('list item', folder_name, within=j.find('list', 'Binder')))
        j.menu('View', 'Icons and Titles…')
        window = j.find('frame', 'Icons and Titles')
        j.click(j.find('check box', 'Titles', within=window))
        field = j.find('text', 'Rich title', within=window)
        j.click(field)
        wait_until('the title field to take the keyboard', lambda: j.is_focused(field), timeout=10)
        j.key('ctrl+a')
        j.type('Drafts')
        name = lambda: j.query('SELECT name FROM QuillFolder WHERE id = ?', (folder,))[0][0]
        wait_until('the folder renamed in the store', lambda: name() == 'Drafts')
        j.key('Return')
        time.sleep(0.5)  # a short settle: the key reaches the field
        j.check('\n' not in j.text_of(field), 'Return put a line break in the folder name')
        wait_until('the name kept', lambda: name() == 'Drafts', timeout=5)
        j.press('push button', 'Done', within=window)

    with j.step('the names hold after a relaunch'):
        j.relaunch()
        j.open_project('My Quillstead Project')
        binder = j.find('list', 'Binder')
        j.find('list item', None, name_contains='Drafts', within=binder)
        j.find('list item', None, name_contains='Renamed Note', within=binder)
