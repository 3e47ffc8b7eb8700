"""Writing: formatting, colour and a list by toolbar, card and shortcut; undo and redo, find and replace,
switching editor modes between notes, a hard kill after the autosave, the formatting that an edit
in a plain mode dropped brought back from Version History, and kept, by keys alone, when the history
cannot be written."""
import os
import re
import shutil

from journey import Journey, wait_until


def body(j, note):
    rows = j.query('SELECT body, bodyRTF FROM QuillNote WHERE id = ?', (note,))
    return (rows[0][0] or '', bytes(rows[0][1] or b'').decode('latin-1')) if rows else ('', '')


with Journey('writing') as j:
    with j.step('a rich text note'):
        j.start_with_starter_project()
        note = j.new_note()
        j.set_editor_mode('Rich Text')

    with j.step('bold by shortcut, italic by the toolbar'):
        j.type('plain ')
        j.key('ctrl+b')
        j.type('heavy')
        j.key('ctrl+b')
        j.type(' ')
        j.press('push button', 'Italic', within=j.find(None, 'Formatting'))
        j.type('slanted')
        # A run's control words come before its text: bold then "heavy", italic then "slanted".
        runs = [re.compile(r'\\b(?![a-z0-9])[^{}]{0,120}?heavy'), re.compile(r'\\i(?![a-z0-9])[^{}]{0,120}?slanted')]
        wait_until('bold and italic runs in the stored RTF',
                   lambda: all(run.search(body(j, note)[1]) for run in runs), timeout=30)
        j.check(not re.search(r'\\b(?![a-z0-9])[^{}]{0,120}?plain', body(j, note)[1]), 'the text before the bold run is bold')

    with j.step('a colour from the formatting toolbar'):
        j.type(' crimson')
        j.key('ctrl+shift+Left')
        j.press('push button', 'Text color', within=j.find(None, 'Formatting'))
        panel = j.find('dialog', 'Colors')
        field = j.find('text', 'HTML:', within=panel)
        j.focus(field)
        j.key('ctrl+a')
        j.type('#c81e1e')
        # The colour table holds the colour, and the run that uses it holds the word.
        coloured = re.compile(r'\\red200\\green30\\blue30;')
        wait_until('the colour in the stored RTF', lambda: coloured.search(body(j, note)[1]), timeout=15)
        rtf = body(j, note)[1]
        table = re.search(r'\{\\colortbl([^}]*)\}', rtf)
        j.check(table, 'the stored RTF has no colour table')
        index = [entry.strip() for entry in table.group(1).split(';')].index('\\red200\\green30\\blue30')
        j.check(re.search(r'\\cf%d(?![0-9])[^{}]{0,120}?crimson' % index, rtf),
                f'"crimson" is not drawn in colour {index} of the stored RTF')
        j.key('Escape')
        j.gone('dialog', 'Colors')
        j.click(j.find('text', 'Note Text'))
        j.key('ctrl+End')

    with j.step("a bulleted list from the inspector's Lists card on a new line"):
        j.key('Return')
        # At the default size the strip may be wider than its pane: what does
        # not fit must be offered by the "More formatting" menu.
        # A control past the strip's edge is hidden, and so not showing at all.
        shown = j.find_all('push button', 'Bullet list')
        if not shown or not j.inside(shown[0], j.find(None, 'Editor')):
            j.click(j.find('push button', 'More formatting'))
            offered = [item.name for item in j.find_all('menu item', None, within=j.find('popup menu', None))]
            j.key('Escape')
            wait_until('the popup menu to close', lambda: not j.find_all('popup menu', None), timeout=10)
            j.check(any(name.startswith('Bullet list') for name in offered),
                    f'"Bullet list" is neither inside the editor pane nor in "More formatting": {offered}')
        j.click(j.find('push button', 'Bullet List Styles'))
        popup = j.find('popup menu', None)
        j.choose(next(item.name for item in j.find_all('menu item', None, within=popup) if item.name))
        j.type('first point')
        wait_until('a list in the stored RTF', lambda: re.search(r'listtext[^}]*}[^}]*first point', body(j, note)[1]))

    with j.step('Edit > Undo takes the last typing back, Redo restores it'):
        editor = j.find('text', 'Note Text')
        j.menu('Edit', 'Undo')
        wait_until('the undo', lambda: 'first point' not in j.text_of(editor), timeout=10)
        j.menu('Edit', 'Redo')
        wait_until('the redo', lambda: 'first point' in j.text_of(editor), timeout=10)

    with j.step('find and replace in the note'):
        j.menu('Edit', 'Find & Replace in Note')
        field = j.find('text', 'Find')
        j.click(field)
        j.type('point', into=field)
        replace = j.find('check box', 'Show Replace')
        if not replace.getState().contains(j.pyatspi.STATE_CHECKED):
            j.click(replace)
        replacement = j.find('text', 'Replace with')
        j.click(replacement)
        j.type('idea', into=replacement)
        j.press('push button', 'Replace All')
        wait_until('the replacement in the store', lambda: 'first idea' in body(j, note)[0])
        j.check('point' not in body(j, note)[0], 'a match was left unreplaced')
        j.press('push button', 'Close Find')

    with j.step('modes switched between notes keep each note its own text'):
        start_here = j.query("SELECT id FROM QuillNote WHERE title = 'Start Here'")[0][0]
        before = body(j, start_here)[0]
        j.set_editor_mode('Markdown')
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')))
        wait_until('Start Here in the editor', lambda: 'Write or paste' in j.text_of(j.find('text', 'Note Text')))
        j.set_editor_mode('Plain Text')
        j.click(j.find('list item', None, name_contains='plain heavy', within=j.find('list', 'Binder')))
        wait_until('the first note back in the editor', lambda: 'first idea' in j.text_of(j.find('text', 'Note Text')))
        j.check(body(j, start_here)[0] == before, 'Start Here changed when another note was shown')
        j.check('Write or paste' not in body(j, note)[0], "Start Here's text landed in the new note")

    with j.step('a hard kill after the autosave delay loses nothing'):
        j.click(j.find('text', 'Note Text'))
        j.key('ctrl+End')
        j.type(' survives')
        wait_until('the last words in the store', lambda: 'survives' in body(j, note)[0])
        j.kill_app()
        j.launch()
        j.open_project('My Quillstead Project')
        j.click(j.find('list item', None, name_contains='plain heavy', within=j.find('list', 'Binder')))
        wait_until('the note with its last words', lambda: 'survives' in j.text_of(j.find('text', 'Note Text')))

    with j.step('the formatting a plain-text edit dropped comes back from Version History'):
        j.check(not body(j, note)[1], 'the edit in a plain mode kept the RTF')
        j.click(j.find('check box', 'Document', within=j.find(None, 'Inspector')))
        j.press('push button', 'Browse')
        snapshots = j.find('list', 'Snapshots')
        kept = [item for item in j.find_all('list item', None, within=snapshots)
                if 'Before Markdown' in item.name or 'Before Plain Text' in item.name]
        j.check(len(kept) == 1, f'no one snapshot kept the formatting: {[item.name for item in j.find_all("list item", None, within=snapshots)]}')
        j.click(kept[0])
        j.press('push button', 'Restore')
        wait_until('bold and italic runs back in the store',
                   lambda: all(run.search(body(j, note)[1]) for run in runs), timeout=30)
        j.check('survives' not in body(j, note)[0], 'the restored text is not the text as it was')

    with j.step('a history that cannot be written asks first, and Keep Formatting keeps the formatting'):
        # A file in place of the history folder, which stops writes by root too.
        history = os.path.join(os.path.dirname(j.store_paths()[0]), 'history')
        shutil.rmtree(history)
        with open(history, 'w') as f:
            f.write('not a folder')
        before = body(j, note)
        j.set_editor_mode('Plain Text')
        editor = j.find('text', 'Note Text')
        j.click(editor)
        j.key('ctrl+End')
        j.type('!')
        question = j.find('alert', None, name_contains='Remove Formatting', timeout=15)
        keep = j.find('push button', 'Keep Formatting', within=question)
        wait_until('Keep Formatting to hold the keyboard', lambda: j.is_focused(keep), timeout=10)
        j.key('Escape')
        j.gone('alert', question.name)
        j.find('push button', 'Editor mode: Rich Text')
        wait_until('the keyboard back in the note', lambda: j.is_focused(j.find('text', 'Note Text')), timeout=10)
        j.key('ctrl+s')
        j.check(body(j, note) == before, 'the note changed though its formatting was kept')
        j.check(all(run.search(body(j, note)[1]) for run in runs), 'the bold and italic runs are gone')
