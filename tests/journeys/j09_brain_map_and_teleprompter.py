"""Brain map and teleprompter: a brain map node found through the accessibility tree
selects and opens its note; the teleprompter opens on a note, its script reads as
text from the first opening, and it plays and stops."""
from journey import Journey, wait_until


def body(j, note):
    rows = j.query('SELECT body FROM QuillNote WHERE id = ?', (note,))
    return rows[0][0] or '' if rows else ''


def readable_text(j, node):
    """The node's text, or nothing when it offers no text interface."""
    try:
        return j.text_of(node)
    except NotImplementedError:
        return ''


def shown_title(j):
    """The title line of the main window's editor: the note it shows."""
    return j.text_of(j.find('text', 'Note title', within=j.find('frame', 'Quillstead'), showing=False))


with Journey('brain-map-and-teleprompter') as j:
    with j.step('a tag given to Start Here in the inspector'):
        j.start_with_starter_project()
        start_here = j.query("SELECT id FROM QuillNote WHERE title = 'Start Here'")[0][0]
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')))
        j.click(j.find('check box', 'Document', within=j.find(None, 'Inspector')))
        tag_field = j.find('text', 'Add tag…')
        j.click(tag_field)
        j.type('research', into=tag_field)
        wait_until('the tag typed in its field', lambda: j.text_of(tag_field) == 'research', timeout=10)
        j.key('Return')
        wait_until('the tag in the store', lambda: j.query(
            "SELECT count(*) FROM QuillNote WHERE title = 'Start Here' AND tagsJSON LIKE '%\"research\"%'")[0][0] == 1)
        other = j.new_note()
        j.type('Another note')
        wait_until('the other note in the store', lambda: 'Another note' in body(j, other))
        j.check(shown_title(j) != 'Start Here', 'Start Here is still shown')

    with j.step("the brain map opens on the project's notes, and a node opens its note"):
        j.menu('Edit', 'Brain Map…')
        window = j.find('frame', 'Brain Map')
        j.find(None, 'Brain Map Toolbar', within=window)
        node = j.find('push button', 'Start Here', within=window)
        j.check(node.description == 'Tag research', f'the node is described as {node.description!r}')
        j.do_action(node, 'Toggle')
        wait_until('the node selected', lambda: node.getState().contains(j.pyatspi.STATE_SELECTED), timeout=10)
        j.do_action(node, 'Press')
        wait_until('Start Here opened in the main window', lambda: shown_title(j) == 'Start Here')
        j.click(j.find(None, 'Brain Map Toolbar', within=window))
        j.key('ctrl+w')
        j.gone('frame', 'Brain Map')

    with j.step('a note added as a teleprompter file opens in the teleprompter'):
        j.do_action(j.find('push button', 'Teleprompter', within=j.find('tool bar', 'Toolbar')), 'Press',
                    may_open_dialog=True)
        alert = j.find('alert', None, name_contains='Teleprompter')
        j.click(j.find('push button', 'Open Settings', within=alert))
        settings = j.find('frame', 'Settings')
        j.click(j.find('push button', 'Add Note…', within=settings))
        j.choose('Start Here')
        j.key('ctrl+w')
        j.gone('frame', 'Settings')
        j.do_action(j.find('push button', 'Teleprompter', within=j.find('tool bar', 'Toolbar')), 'Press',
                    may_open_dialog=True)
        script = j.find(None, 'Teleprompter script', within=j.find(None, 'Teleprompter'))

    with j.step("the script's text reads through the accessibility tree on the first opening"):
        first_line = next(line for line in body(j, start_here).splitlines() if line.strip())
        wait_until('the script read as text', lambda: first_line in readable_text(j, script), timeout=10)

    with j.step('it plays and stops'):
        j.press('push button', 'Play teleprompter')
        j.find('push button', 'Pause teleprompter', timeout=10)
        j.press('push button', 'Stop teleprompter and return to top')
        j.find('push button', 'Play teleprompter', timeout=10)

    with j.step('Escape leaves the teleprompter, and the note takes the keyboard'):
        script = j.find(None, 'Teleprompter script', within=j.find(None, 'Teleprompter'))
        j.focus(script)
        j.key('Escape')
        j.gone(None, 'Teleprompter script')
        wait_until('the note shown again', lambda: shown_title(j) == 'Start Here')
        editor = j.find('text', 'Note Text', within=j.find('frame', 'Quillstead'))
        wait_until('the note text to take the keyboard', lambda: j.is_focused(editor), timeout=10)
