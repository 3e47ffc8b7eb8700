"""Objects in a note: a chart inserted from the Insert menu keeps its place while
its title is typed in the inspector, and is there after a relaunch."""
from journey import Journey, wait_until

OBJECT = '\ufffc'

with Journey('objects') as j:
    with j.step('a chart in a rich text note'):
        j.start_with_starter_project()
        note = j.new_note()
        j.set_editor_mode('Rich Text')
        editor = j.find('text', 'Note Text')
        j.click(editor)
        j.type('intro')
        j.key('Return')
        j.menu('Insert', 'Chart', 'Pie')
        dialog = j.find('dialog', 'Insert Chart')
        j.click(j.find('push button', 'Insert', within=dialog))
        j.gone('dialog', 'Insert Chart')
        wait_until('the chart in the text', lambda: OBJECT in j.text_of(editor), timeout=15)

    with j.step("the chart's title typed in the inspector"):
        field = j.find('text', 'Chart title', within=j.find(None, 'Inspector'))
        j.click(field)
        j.type('Rev')
        wait_until('the title in its field', lambda: j.text_of(field) == 'Rev', timeout=10)
        j.check(OBJECT in j.text_of(editor) and 'ev' not in j.text_of(editor),
                f'the note now reads {j.text_of(editor)!r}')

    with j.step('the chart is there after a relaunch'):
        payload = lambda: bytes(j.query('SELECT richContentPayload FROM QuillNote WHERE id = ?', (note,))[0][0] or b'')
        wait_until('the chart in the stored note', lambda: b'Rev' in payload(), timeout=15)
        j.relaunch()
        j.open_project('My Quillstead Project')
        j.click(j.find('list item', 'intro', within=j.find('list', 'Binder')))
        wait_until('the chart back in the note', lambda: OBJECT in j.text_of(j.find('text', 'Note Text')))
