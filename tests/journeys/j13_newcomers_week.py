"""A newcomer's week: a new note found by its first line, three files (text, RTF and HTML) imported at
once, lines with no place to break imported and shown again after a relaunch, a table typed into, tags that keep their colours across a relaunch, the
settings window read in a light theme, a scaled-up screen on which the panes
make way, and the binder worked from the keyboard."""
import base64
import os
import time

from journey import AnswerTimes, Journey, contrast_ratio, read_xwd, wait_until, write_png

SCALE = 1.6  # 1600 x 1000 pixels hold 1000 x 625 points: too few for the three panes
CELL = '\ufdd0'  # where each table cell starts in the text the editor exposes
TRASH = '00000000-0000-4000-8000-000000000001'
# The window's longest answer while lines with no place to break are shown: laid out by words, the
# hex line held it 12.8 s and 100,000 ">" 15.6 s in Release on an idle machine, and on two cores
# kept busy by another program they held it past the journey's four minutes; laid out at any
# character they held it up to 4.7 s there, the Debug build's work around them included.
LONGEST_ANSWER = 10.0
TAG_PALETTE = [(1.0, 0.42, 0.42), (1.0, 0.63, 0.27), (0.99, 0.80, 0.34), (0.29, 0.85, 0.98), (0.11, 0.82, 0.63),
               (0.33, 0.63, 1.0), (0.55, 0.37, 1.0), (1.0, 0.42, 0.83), (0.67, 0.75, 0.84), (0.56, 0.56, 0.58)]


def tag_color(name):
    """A tag's automatic colour: FNV-1a of its lower-cased name picks one of ten."""
    value = 0xcbf29ce484222325
    for byte in name.lower().encode():
        value = ((value ^ byte) * 0x100000001b3) & 0xffffffffffffffff
    return tuple(round(c * 255) for c in TAG_PALETTE[value % len(TAG_PALETTE)])


def box_contrast(j, node):
    """A tick box's square against the row around it: the left end of the control."""
    box = node.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
    width, height, rows = read_xwd(os.path.join(j.fbdir, 'Xvfb_screen0'))
    counts = {}
    for y in range(max(0, box.y), min(height, box.y + box.height)):
        for x in range(max(0, box.x), min(width, box.x + box.height + 4)):
            p = tuple(rows[y][x * 3:x * 3 + 3])
            counts[p] = counts.get(p, 0) + 1
    ground = max(counts, key=counts.get)
    return max(contrast_ratio(p, ground) for p in counts)


def most_common(j, node):
    counts = {}
    for p in j.screen_pixels(node):
        counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get)


def fill_of(j, node):
    """A button's face: the mean of a strip inside its leading edge, clear of its outline
    and its centred title (faces may be shaded, so no one colour is the most common)."""
    x, y, width, height = node.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
    _, _, rows = read_xwd(os.path.join(j.fbdir, 'Xvfb_screen0'))
    strip = [tuple(rows[row][col * 3:col * 3 + 3]) for row in range(y + 4, y + height - 4) for col in range(x + 4, x + 10)]
    return tuple(round(sum(p[i] for p in strip) / len(strip)) for i in range(3))


with Journey('newcomers-week') as j:
    with j.step('a note made with New Note and typed into is found by its first line'):
        j.start_with_starter_project()
        scene = j.new_note()
        j.type('Scene A body')
        wait_until('the typed text in the store',
                   lambda: j.query('SELECT body FROM QuillNote WHERE id = ?', (scene,))[0][0] == 'Scene A body')
        j.menu('Edit', 'Project Search')
        field = j.find('text', 'Search binder')
        wait_until('the search field to take the keyboard', lambda: j.is_focused(field), timeout=10)
        j.type('Scene')
        results = j.find('list', 'Binder Search results')
        j.find('list item', None, name_contains='Scene A body', within=results)
        j.key('Escape')

    with j.step('three files chosen at once are all imported'):
        folder = os.path.join(j.home, 'Drafts to import')
        os.makedirs(folder)
        picture = os.path.join(j.home, 'dot.png')
        write_png(picture, 4, 4, [bytes([200, 40, 40] * 4)] * 4)
        with open(picture, 'rb') as f:
            png = base64.b64encode(f.read()).decode()
        # Rich files are converted beside the window; one holding a picture is finished in it.
        for name, text in (('First act.md', '# First act\nThe storm'),
                           ('Second act.rtf', r'{\rtf1\ansi {\*\bkmkstart calm}{\*\bkmkend calm}Calm after\par '
                                              r'{\field{\*\fldinst{HYPERLINK \\l "calm"}}{\fldrslt back}}\par}'),
                           ('Third act.html', f'<p>Red dot <img src="data:image/png;base64,{png}"></p>')):
            with open(os.path.join(folder, name), 'w') as f:
                f.write(text)
        j.press('push button', 'Open file in Binder pane')
        card = j.find(None, 'Open File in Binder')
        j.click(j.find('combo box', 'Current Project', within=card))
        j.click(j.find('list item', 'Open from Files'))
        j.click(j.find('push button', 'Choose from Files…'))
        dialog = j.find('dialog', None)
        name = j.find('text', None, name_contains='name', within=dialog)
        j.focus(name)
        j.key('ctrl+a')
        j.type(folder)
        j.key('Return')
        j.focus(name)
        j.key('ctrl+a')
        j.type('"First act.md" "Second act.rtf" "Third act.html"')
        j.key('Return')
        wait_until('the three files in the store', lambda: j.query(
            "SELECT count(*) FROM QuillNote WHERE title IN ('First act', 'Second act', 'Third act')")[0][0] == 3)
        rtf = j.query("SELECT bodyRTF FROM QuillNote WHERE title = 'Second act'")[0][0]
        j.check(b'bkmkstart calm' in rtf and b'HYPERLINK' in rtf, f'the bookmark and its link are lost: {rtf!r}')
        payload = j.query("SELECT richContentPayload FROM QuillNote WHERE title = 'Third act'")[0][0]
        j.check(payload is not None and len(payload) > len(png), 'the picture is not in the note')
        j.press('push button', 'Back in Binder pane')

    with j.step('a megabyte of hex digits on one line and 100,000 ">" in Markdown are imported and shown '
                'again after a relaunch, whole, the window answering'):
        lines = {'Digits': ('Digits.txt', os.urandom(500000).hex(), 'Plain Text'),
                 'Quotes': ('Quotes.md', '>' * 100000, 'Markdown')}

        def shown(text):
            """Whether an editor shows all of text (broken only into paragraphs, as the store keeps it)."""
            return any(node.queryText().characterCount >= len(text) for node in j.find_all('text', 'Note Text'))

        def stored(title, text):
            rows = j.query('SELECT body FROM QuillNote WHERE title = ?', (title,))
            return bool(rows) and rows[0][0].replace('\n', '') == text

        with AnswerTimes(j) as answers:
            for title, (name, text, mode) in lines.items():
                with open(os.path.join(folder, name), 'w') as f:
                    f.write(text)
                j.set_editor_mode(mode)
                j.open_file_in_binder_pane(os.path.join(folder, name))
                wait_until(f'{title} whole in the store', lambda: stored(title, text), timeout=60)
                wait_until(f'{title} shown whole', lambda: shown(text), timeout=60)
                time.sleep(2)  # the rest laid out meanwhile
                j.press('push button', 'Back in Binder pane')
            imported = len(answers.times)
            j.relaunch()
            j.open_project('My Quillstead Project')
            for title, (name, text, mode) in lines.items():
                j.click(j.find('list item', title, within=j.find('list', 'Binder', timeout=60)))
                wait_until(f'{title} shown whole again', lambda: shown(text), timeout=60)
                time.sleep(2)
        relaunched = answers.times[imported:]
        print(f'[lines] longest answer {max(answers.times[:imported], default=0):.3f} s importing, '
              f'{max(relaunched, default=0):.3f} s after the relaunch, of {len(answers.times)}', flush=True)
        j.check(len(answers.times) > 20, f'only {len(answers.times)} answers were asked for')
        j.check(answers.longest < LONGEST_ANSWER,
                f'the window held for {answers.longest:.1f} s while lines with no place to break were shown')

    with j.step('a table typed into keeps only what was typed'):
        j.click(j.find('list item', None, name_contains='Scene A body', within=j.find('list', 'Binder')))
        j.set_editor_mode('Rich Text')
        editor = j.find('text', 'Note Text')
        j.click(editor)
        j.key('ctrl+End')
        j.key('Return')
        j.menu('Format', 'Insert Table…')
        wait_until('a table of nine cells', lambda: j.text_of(editor).count(CELL) == 9, timeout=15)
        # A click in the first body cell: where the caret stands in its (empty) text, past the headers.
        text, texts = j.text_of(editor), editor.queryText()
        _, header_y, _, _ = texts.getCharacterExtents(text.index('Header 1'), j.pyatspi.DESKTOP_COORDS)
        x, y, _, height = next(box for box in (texts.getCharacterExtents(i, j.pyatspi.DESKTOP_COORDS)
                                               for i, ch in enumerate(text) if ch == CELL) if box[1] > header_y)
        caret_before = texts.caretOffset
        j.click_at(x + 30, y + height // 2)
        # The window manager holds the press while it decides on focus, and keys are not
        # held with it: typing before the caret moved sends the first letters past the table.
        wait_until('the caret in the clicked cell', lambda: editor.queryText().caretOffset != caret_before, timeout=10)
        j.type('c1')
        text = wait_until('the typed cell', lambda: 'c1' in j.text_of(editor) and j.text_of(editor), timeout=10)
        j.check(CELL + 'c1' + CELL in text or text.endswith(CELL + 'c1'),
                f'the cell holds more than was typed: {text!r}')

    with j.step('a tag keeps its automatic colour across a relaunch'):
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')))
        j.click(j.find('check box', 'Document', within=j.find(None, 'Inspector')))
        tag_field = j.find('text', 'Add tag…')
        j.click(tag_field)
        j.type('research', into=tag_field)
        wait_until('the tag typed in its field', lambda: j.text_of(tag_field) == 'research', timeout=10)
        j.key('Return')
        wait_until('the tag in the store', lambda: j.query(
            "SELECT count(*) FROM QuillNote WHERE tagsJSON LIKE '%\"research\"%'")[0][0] == 1)
        colour = tag_color('research')
        row = j.find('list item', None, name_contains='research', within=j.find('list', 'Binder'))
        wait_until(f'the tag row in {colour}', lambda: j.shows_color(row, colour), timeout=10)
        j.relaunch()
        j.open_project('My Quillstead Project')
        j.close_stray_windows()
        row = j.find('list item', None, name_contains='research', within=j.find('list', 'Binder'), timeout=60)
        wait_until(f'the tag row in {colour} after the relaunch', lambda: j.shows_color(row, colour), timeout=10)

    with j.step('the settings window reads in a light theme'):
        j.menu('Quillstead', 'Settings…')
        settings = j.find('frame', 'Settings')
        light_mode = j.find('check box', 'Theme mode Light', within=settings)
        j.click(light_mode)
        wait_until('the light mode chosen', lambda: light_mode.getState().contains(j.pyatspi.STATE_CHECKED), timeout=10)
        j.press('push button', 'Apply Selected Light', within=settings)
        j.click(j.find('list item', 'Editor & Writing', within=settings))
        wait_until('the light theme drawn', lambda: j.relative_luminance(most_common(j, settings)) > 0.6, timeout=10)
        modes = ('Rich Text', 'Plain Text', 'Markdown')  # the "Default mode" segments
        unticked = [box for box in j.find_all('check box', None, within=settings)
                    if box.name not in modes and not box.getState().contains(j.pyatspi.STATE_CHECKED)
                    and j.inside(box, settings)]
        j.check(unticked, 'no unticked box on screen')
        for box in unticked[:4]:
            ratio = box_contrast(j, box)
            j.check(ratio >= 3, f'the unticked box "{box.name}" shows at {ratio:.2f}:1')
        segments = [j.find('check box', name, within=settings) for name in modes]
        chosen = [s for s in segments if s.getState().contains(j.pyatspi.STATE_CHECKED)]
        j.check(len(chosen) == 1, 'one "Default mode" segment is chosen')
        others = [s for s in segments if s not in chosen]
        ratio = min(contrast_ratio(fill_of(j, chosen[0]), fill_of(j, other)) for other in others)
        j.check(ratio >= 3, f'the chosen "Default mode" segment stands out at only {ratio:.2f}:1')
        j.key('ctrl+w')
        j.gone('frame', 'Settings')

    with j.step('on a scaled-up screen the inspector makes way and every bar stays on screen'):
        j.quit()
        j.launch({'QT_SCALE_FACTOR': str(SCALE)})
        j.open_project('My Quillstead Project', scale=SCALE)
        binder = j.find('list', 'Binder')
        j.close_stray_windows()
        wait_until('the inspector to make way', lambda: not j.find_all(None, 'Inspector'), timeout=15)
        window = j.find('frame', 'Quillstead')

        def on_screen():
            x, y, width, height = window.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
            return x >= 0 and y >= 0 and (x + width) * SCALE <= 1600 + 1 and (y + height) * SCALE <= 1000 + 1
        # The window is held on screen once the window manager has framed it.
        wait_until('the main window wholly on screen', on_screen, timeout=10)
        for control in (binder, j.find('push button', 'Lock Binder width'),
                        j.find('push button', None, name_contains='Editor mode:')):
            j.check(j.inside(control, window), f'"{control.name or control.getRoleName()}" is cut off')
        j.check(binder.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)[2] >= 200, 'the binder is squeezed')
        j.quit()
        j.launch()
        j.open_project('My Quillstead Project')
        j.close_stray_windows()
        j.find('list', 'Binder', timeout=60)

    with j.step('from the binder, F2 names the selected note and Delete puts it in the Trash'):
        j.click(j.find('list item', None, name_contains='Scene A body', within=j.find('list', 'Binder')))
        j.menu('View', 'Jump to Binder')
        # The row with the keyboard reports it, as a screen reader reads it, not the list.
        wait_until('the binder to take the keyboard', lambda: j.is_focused(
            j.find('list item', None, name_contains='Scene A body', within=j.find('list', 'Binder'))), timeout=10)
        j.key('F2')
        line = j.find('text', 'Note name')
        wait_until('the name line to take the keyboard', lambda: j.is_focused(line), timeout=10)
        j.type('Opening scene')
        j.key('Return')
        wait_until('the new title in the store', lambda: j.query(
            'SELECT count(*) FROM QuillNote WHERE id = ? AND title = ?', (scene, 'Opening scene'))[0][0] == 1)
        j.key('Delete')
        wait_until('the note in the Trash', lambda: j.query(
            'SELECT folderID FROM QuillNote WHERE id = ?', (scene,))[0][0].upper() == TRASH.upper())
