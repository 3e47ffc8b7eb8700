"""The editor's text services in a rich note: misspelt words marked for screen readers, with the
system's English dictionary."""
from journey import Journey, wait_until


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
        j.new_note()
        j.set_editor_mode('Rich Text')

    with j.step('misspelt words are marked, correct ones are not'):
        j.type('Thiss sentence has a mistaek in it. ')
        editor = j.find('text', 'Note Text')
        wait_until('the misspelt words marked', lambda: marked(j, editor, 'mistaek') and marked(j, editor, 'Thiss'),
                   timeout=30)
        j.check(not marked(j, editor, 'sentence'), 'a correct word is marked as misspelt')
