"""Objects in a note: a table edited through the text's context menu, an image
inserted from a file, a chart whose title is typed in the inspector and a shape;
after a relaunch all are there and the picture is drawn."""
import base64
import json
import os

from journey import Journey, wait_until, write_png

OBJECT = '\ufffc'
CELL = '\ufdd0'  # where each table cell starts in the text the editor exposes
RED = (200, 40, 40)


def stored(j, note, column):
    return bytes(j.query(f'SELECT {column} FROM QuillNote WHERE id = ?', (note,))[0][0] or b'')


def payload_holds(payload, text):
    """Whether a note's rich content holds a text: as JSON, or inside the archive
    it carries once the note holds pictures."""
    if text.encode() in payload:
        return True
    try:
        archive = base64.b64decode(json.loads(payload).get('archiveData', ''))
    except ValueError:
        return False
    return any(text.encode(codec) in archive for codec in ('utf-8', 'utf-16-le', 'utf-16-be'))


def cell_below_header(j, editor):
    """The middle cell of the row below the table's header, as the accessibility
    tree gives it, once it lies on screen inside the editor."""
    tables = j.find_all('table', 'Table', within=editor, showing=False) or j.find_all('table', 'Table', showing=False)
    if not tables:
        return None
    cell = tables[0].queryTable().getAccessibleAt(1, 1)
    if cell is None:
        return None
    box = cell.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
    return cell if box.width > 0 and box.height > 0 and j.inside(cell, editor) else None


with Journey('objects') as j:
    with j.step('a table edited through the context menu of its cell'):
        j.start_with_starter_project()
        note = j.new_note()
        j.set_editor_mode('Rich Text')
        editor = j.find('text', 'Note Text')
        j.click(editor)
        j.type('intro')
        j.key('Return')
        j.menu('Format', 'Insert Table…')
        wait_until('a table of nine cells', lambda: j.text_of(editor).count(CELL) == 9, timeout=15)
        # The caret is past the table: the right click itself must pick the cell,
        # the middle one of the row below the header, placed by the table's cells
        # in the accessibility tree.
        cell = wait_until('the cell below the header on screen', lambda: cell_below_header(j, editor), timeout=10)
        j.click(cell, button=3)
        j.click(j.find('menu item', 'Table', within=j.find('popup menu', None)))
        j.click(j.find('menu item', 'Add Row Below'))
        wait_until('a row of three more cells', lambda: j.text_of(editor).count(CELL) == 12, timeout=10)
        wait_until('four rows in the stored note', lambda: stored(j, note, 'bodyRTF').count(b'\\row') >= 4)

    with j.step('an image inserted from a file'):
        picture = os.path.join(j.home, 'red.png')
        write_png(picture, 60, 40, [bytes(RED * 60)] * 40)
        j.key('ctrl+End')
        j.menu('Format', 'Insert Image…')
        dialog = j.find('dialog', 'Insert Image')
        field = j.find('text', None, name_contains='name', within=dialog)
        j.focus(field)
        j.key('ctrl+a')
        j.type(picture)
        j.key('Return')
        j.gone('dialog', 'Insert Image')
        wait_until('the image in the text', lambda: j.text_of(editor).count(OBJECT) == 1, timeout=15)

    with j.step('a chart in the note'):
        j.key('ctrl+End')
        j.menu('Insert', 'Chart', 'Pie')
        dialog = j.find('dialog', 'Insert Chart')
        j.click(j.find('push button', 'Insert', within=dialog))
        j.gone('dialog', 'Insert Chart')
        wait_until('the chart in the text', lambda: j.text_of(editor).count(OBJECT) == 2, timeout=15)

    with j.step("the chart's title typed in the inspector"):
        field = j.find('text', 'Chart title', within=j.find(None, 'Inspector'))
        j.click(field)
        j.type('Rev', into=field)
        wait_until('the title in its field', lambda: j.text_of(field) == 'Rev', timeout=10)
        j.check(j.text_of(editor).count(OBJECT) == 2 and 'ev' not in j.text_of(editor),
                f'the note now reads {j.text_of(editor)!r}')
        wait_until('the chart title in the stored note', lambda: payload_holds(stored(j, note, 'richContentPayload'), 'Rev'), timeout=15)

    with j.step('a shape from the shape picker'):
        j.click(editor)
        j.menu('Format', 'Insert Shape…')
        j.click(j.find('push button', 'Hexagon', within=j.find(None, 'Insert Shape')))
        wait_until('the shape in the stored note', lambda: b'hexagon' in stored(j, note, 'shapesPayload').lower())

    with j.step('all of them are there after a relaunch, and the picture is drawn'):
        j.relaunch()
        j.open_project('My Quillstead Project')
        j.click(j.find('list item', 'intro', within=j.find('list', 'Binder')))
        editor = j.find('text', 'Note Text')
        wait_until('the table, the image and the chart back in the note',
                   lambda: j.text_of(editor).count(CELL) == 12 and j.text_of(editor).count(OBJECT) == 2)
        j.check(b'hexagon' in stored(j, note, 'shapesPayload').lower(), 'the shape is gone')
        wait_until('the picture drawn in the editor', lambda: j.shows_color(editor, RED), timeout=15)
