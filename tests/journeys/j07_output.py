"""Output: a note exported to plain text, Markdown and PDF and printed to a PDF file
holds its text; a template made from the note gives a new note its text."""
import os
import subprocess

from journey import Journey, wait_until

TEXT = 'Words that leave the app'


def save_as(j, command, path):
    """Runs an export command and answers its save dialog with a full path."""
    j.menu('File', command)
    dialog = j.find('dialog', None, timeout=30)
    field = j.find('text', None, name_contains='name', within=dialog)
    j.focus(field)
    j.key('ctrl+a')
    j.type(path)
    j.key('Return')
    wait_until(f'{os.path.basename(path)} written', lambda: os.path.exists(path) and os.path.getsize(path) > 0)


with Journey('output') as j:
    with j.step('a note with some text'):
        j.start_with_starter_project()
        note = j.new_note()
        j.type(TEXT)
        wait_until('the text in the store',
                   lambda: TEXT in (j.query('SELECT body FROM QuillNote WHERE id = ?', (note,))[0][0] or ''))
        out = os.path.join(j.home, 'out')
        os.makedirs(out)

    with j.step('export as plain text'):
        path = os.path.join(out, 'note.txt')
        save_as(j, 'Export as Plain Text…', path)
        wait_until('the text in the file', lambda: TEXT in open(path, encoding='utf-8').read())

    with j.step('export as Markdown'):
        path = os.path.join(out, 'note.md')
        save_as(j, 'Export as Markdown…', path)
        wait_until('the text in the file', lambda: TEXT in open(path, encoding='utf-8').read())

    with j.step('export as PDF'):
        path = os.path.join(out, 'note.pdf')
        save_as(j, 'Export as PDF…', path)
        wait_until('the text in the PDF', lambda: TEXT in subprocess.run(
            ['pdftotext', path, '-'], capture_output=True, text=True).stdout)

    with j.step('print to a PDF file'):
        path = os.path.join(out, 'printed.pdf')
        j.menu('File', 'Print…')
        dialog = j.find('dialog', 'Print', timeout=30)
        j.find('combo box', 'Print to File (PDF)', within=dialog)
        field = j.find('text', 'Output file:', within=dialog)
        j.focus(field)
        j.key('ctrl+a')
        j.type(path)
        j.click(j.find('push button', 'Print', within=dialog))
        j.gone('dialog', 'Print')
        wait_until('the text in the printed PDF', lambda: os.path.exists(path) and TEXT in subprocess.run(
            ['pdftotext', path, '-'], capture_output=True, text=True).stdout)

    with j.step('a template made from the note'):
        j.menu('File', 'Save Current Note as Template…')
        prompt = j.find('dialog', 'Save as Template')
        field = j.find('text', None, within=prompt)
        j.focus(field)
        j.key('ctrl+a')
        j.type('Journey Template')
        j.click(j.find('push button', 'Save', within=prompt))
        templates = os.path.join(j.documents, 'Templates')
        wait_until('the template file', lambda: os.path.isdir(templates) and any(
            TEXT in open(os.path.join(templates, name), encoding='utf-8').read() for name in os.listdir(templates)))

    with j.step('a note made from the template'):
        before = {row[0] for row in j.query('SELECT id FROM QuillNote')}
        j.menu('File', 'New Note from Template…')
        sheet = j.find('dialog', 'Choose Template')
        j.click(j.find('list item', None, name_contains='Journey Template', within=j.find('list', 'Templates', within=sheet)))
        made = wait_until('the new note in the store',
                          lambda: {row[0] for row in j.query('SELECT id FROM QuillNote')} - before).pop()
        wait_until("the template's text in the new note",
                   lambda: TEXT in (j.query('SELECT body FROM QuillNote WHERE id = ?', (made,))[0][0] or ''))
