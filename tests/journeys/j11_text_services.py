"""The editor's text services in a rich note, with the system's English dictionary: misspelt words
marked for screen readers, a typed web address stored as a link, and completions offered at the caret."""
from journey import Journey, wait_until


def body(j, note):
    rows = j.query('SELECT body, bodyRTF FROM QuillNote WHERE id = ?', (note,))
    return (rows[0][0] or '', bytes(rows[0][1] or b'').decode('latin-1')) if rows else ('', '')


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
