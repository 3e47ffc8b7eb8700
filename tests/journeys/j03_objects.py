"""Objects in a note: a table edited through the text's context menu, an image
inserted from a file, a chart whose title is typed in the inspector and a shape;
after a relaunch all are there and the picture is drawn."""
import base64
import json
import os

from journey import Journey, read_xwd, wait_until, write_png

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


def header_row(j, editor):
    """The bounding box on screen of the table's header fill: the most common light
    colour in the editor besides its page."""
    box = editor.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
    width, height, rows = read_xwd(os.path.join(j.fbdir, 'Xvfb_screen0'))
    places = {}
    for y in range(max(0, box.y), min(height, box.y + box.height)):
        row = rows[y]
        for x in range(max(0, box.x), min(width, box.x + box.width)):
            places.setdefault(row[x * 3:x * 3 + 3], []).append((x, y))
    page = max(places, key=lambda p: len(places[p]))
    light = [p for p in places if p != page and len(places[p]) > 500 and j.relative_luminance(tuple(p)) > 0.6]
    if not light:
        return None
    spots = places[max(light, key=lambda p: len(places[p]))]
    xs = [x for x, _ in spots]
    ys = [y for _, y in spots]
    return min(xs), min(ys), max(xs), max(ys)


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
        # The caret is past the table: the right click itself must pick the cell. The
        # text interface gives no places inside a table, so the header row is found
        # by its fill, and the click goes to the middle cell of the row below it.
        left, top, right, bottom = wait_until('the header row drawn', lambda: header_row(j, editor), timeout=10)
        j.click_at((left + right) // 2, bottom + (bottom - top) // 2, button=3)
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
