"""The editor's text services in a rich note, with the system's English dictionary: misspelt words
marked for screen readers, a typed web address stored as a link, completions offered at the caret, a
right tab stop made on the ruler, a selection drag that keeps scrolling past the edge, and a word
dragged down the note, its drop point marked on the way."""
import os

from journey import Journey, read_xwd, wait_until


def body(j, note):
    rows = j.query('SELECT body, bodyRTF FROM QuillNote WHERE id = ?', (note,))
    return (rows[0][0] or '', bytes(rows[0][1] or b'').decode('latin-1')) if rows else ('', '')


def changed_pixels(j, x, y, width, height, background):
    """How many screen pixels in the box differ clearly from the background colour."""
    _, _, rows = read_xwd(os.path.join(j.fbdir, 'Xvfb_screen0'))
    return sum(1 for row in rows[y:y + height] for i in range(x, x + width)
               if sum(abs(a - b) for a, b in zip(row[i * 3:i * 3 + 3], background)) > 120)


def shown(j, editor, offset):
    """Whether a character lies wholly within the note's text area. The pane's box also holds
    margins around that area, where text scrolled past its edge is clipped; the text answers
    no offset for a point there."""
    text = editor.queryText()
    left, top, _, height = text.getCharacterExtents(offset, j.pyatspi.DESKTOP_COORDS)
    return height > 0 and all(text.getOffsetAtPoint(left, y, j.pyatspi.DESKTOP_COORDS) >= 0
                              for y in (top, top + height - 1))


def ends(text):
    return f'{text[:20]!r}...{text[-30:]!r} ({len(text)} characters)'


def marked(j, editor, word):
    """Whether the word carries the misspelling attribute in the accessibility tree."""
    text = j.text_of(editor)
    if word not in text:
        return False
    attributes, start, end = editor.queryText().getAttributeRun(text.index(word) + 1, False)
    return any('invalid:spelling' in attribute for attribute in attributes)


with Journey('text services') as j:
    with j.step('a rich text note'):
        j.start_with_starter_project()
        note = j.new_note()
        j.set_editor_mode('Rich Text')

    with j.step('misspelt words are marked, correct ones are not'):
        j.type('Thiss sentence has a mistaek in it. ')
        editor = j.find('text', 'Note Text')
        wait_until('the misspelt words marked', lambda: marked(j, editor, 'mistaek') and marked(j, editor, 'Thiss'),
                   timeout=30)
        j.check(not marked(j, editor, 'sentence'), 'a correct word is marked as misspelt')

    with j.step('a typed web address is stored as a link, its full stop outside'):
        j.type('Read https://example.org. ')
        wait_until('the link in the stored RTF',
                   lambda: 'HYPERLINK "https://example.org"' in body(j, note)[1], timeout=30)

    with j.step('completions are offered at the caret and read by screen readers'):
        j.type('Senten')
        completions = j.find('list', 'Completions')
        offered = [item.name for item in j.find_all('list item', None, within=completions)]
        j.check('Sentence' in offered, f'"Sentence" is not offered: {offered}')
        j.key('Tab')
        wait_until('the completed word in the text', lambda: j.text_of(editor).rstrip().endswith('Sentence'))

    with j.step('a tab stop on the ruler becomes a right stop through the accessibility tree and is stored'):
        j.key('Return')
        j.key('Tab')
        j.type('Total')
        j.menu('Format', 'Toggle Ruler')
        ruler = j.find('slider', 'First Line Indent').parent
        j.do_action(ruler, 'Add Tab Stop')
        j.do_action(j.find('slider', 'Left Tab Stop 1', within=ruler), 'Right Tab Stop')
        stop = j.find('slider', 'Right Tab Stop 1', within=ruler)
        stop.queryValue().currentValue = 216.0
        wait_until('the moved right stop in the stored RTF', lambda: '\\tqr\\tx4320' in body(j, note)[1], timeout=30)

    with j.step('a selection drag keeps scrolling while the pointer rests below the text'):
        j.key('ctrl+End')
        for i in range(1, 45):
            j.key('Return')
            j.type(f'row{i}')
        j.key('ctrl+Home')
        box = editor.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
        x = box.x + box.width // 2
        end = len(j.text_of(editor).rstrip())
        wait_until('the note shown from its start', lambda: editor.queryText().caretOffset == 0)
        # What a pointer just below the pane reaches without scrolling: the text at the text area's
        # bottom edge (the pane's box also holds what lies around that area).
        at_points = (editor.queryText().getOffsetAtPoint(x, y, j.pyatspi.DESKTOP_COORDS)
                     for y in range(box.y + box.height - 1, box.y, -4))
        unscrolled = next((offset for offset in at_points if offset >= 0), -1)
        j.check(0 <= unscrolled < end - 100, f'the pane already shows up to {unscrolled} of {end}')
        j.move_pointer(x, box.y + box.height // 3)
        j.button_down()
        j.move_pointer(x, box.y + box.height + 15)

        def selection_end():
            text = editor.queryText()
            return text.getSelection(0)[1] if text.getNSelections() else 0
        # No more moves: the text scrolls on and the selection follows to the note's end.
        wait_until('the selection to reach the end while the pointer rests', lambda: selection_end() >= end)
        j.button_up()
        j.check(shown(j, editor, end - 1), 'the note did not scroll to its end')

    with j.step('text dragged to the bottom of the pane scrolls the note and moves there, one undo taking it back'):
        j.key('ctrl+Home')
        j.key('ctrl+shift+Right')
        before = j.text_of(editor)
        text = editor.queryText()
        wait_until('the first word selected', lambda: text.getNSelections() and text.getSelection(0)[0] == 0)
        selected = before[:text.getSelection(0)[1]]
        j.check(selected.startswith('Thiss'), f'selected "{selected}"')
        left, top, width, height = text.getCharacterExtents(1, j.pyatspi.DESKTOP_COORDS)
        # The end of a line further down, where the dragged word would drop, and its caret's column.
        line_end = before.index('row3') + len('row3')
        end_x, end_y, _, end_height = text.getCharacterExtents(line_end, j.pyatspi.DESKTOP_COORDS)
        _, _, rows = read_xwd(os.path.join(j.fbdir, 'Xvfb_screen0'))
        background = tuple(rows[end_y + end_height // 2][(end_x + 30) * 3:(end_x + 30) * 3 + 3])
        column = (end_x - 1, end_y + 2, 4, end_height - 4)
        unmarked = changed_pixels(j, *column, background)
        j.move_pointer(left + width // 2, top + height // 2)
        j.button_down()
        j.move_pointer(left + 40, top + 40)
        j.move_pointer(end_x + 30, end_y + end_height // 2)
        wait_until('a caret at the end of the line under the pointer',
                   lambda: changed_pixels(j, *column, background) >= unmarked + end_height - 6)
        # Into the pane's margin under the text, just above the status bar that lies over it.
        status = j.find('push button', name_contains='Editor mode').queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
        j.move_pointer(x, min(status.y, box.y + box.height) - 20)
        last = len(before.rstrip()) - 1
        # No more moves: the pointer rests there and the note scrolls on. A drop lands on the
        # text nearest the pointer within the text area, so the last line must be in that area,
        # not only above the status bar: a release with it still clipped below drops a line short.
        wait_until('the note to scroll to its end while the pointer rests', lambda: shown(j, editor, last))
        j.button_up()
        moved = before[len(selected):].rstrip() + selected.rstrip()
        wait_until('the word moved to the end', lambda: j.text_of(editor).rstrip() == moved,
                   describe=lambda: f'the note reads {ends(j.text_of(editor))}, not {ends(moved)}')
        j.key('ctrl+z')
        wait_until('one undo to take the move back', lambda: j.text_of(editor) == before)
